// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dark_page.h"

#include <QApplication>
#include <QByteArray>
#include <QPalette>
#include <QStyleFactory>

#include "app/viewer_options.h"

using namespace Qt::StringLiterals;

namespace {

// The engine reads extra switches from this environment variable, so the dark flag is appended to
// whatever the user already put there rather than replacing it.
constexpr char FlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char ForceDarkFlag[] = "--blink-settings=forceDarkModeEnabled=true";

} // namespace

bool prepareDarkPage(const ViewerOptions &options, const QString &settingsPath)
{
    // The settings file is read only when the command-line option is off; either source turns the
    // dark page on.
    if (!options.dark && !readDarkSetting(settingsPath))
        return false;
    // Trimmed first, so a value of only spaces gives no leading space; an existing value such as
    // "--foo" becomes "--foo --blink-settings=forceDarkModeEnabled=true".
    QByteArray flags = qgetenv(FlagsVariable).trimmed();
    // A value that already holds the flag is left alone, so calling this twice never adds it
    // twice.
    if (!flags.contains(ForceDarkFlag)) {
        if (!flags.isEmpty())
            flags += ' ';
        flags += ForceDarkFlag;
        qputenv(FlagsVariable, flags);
    }
    return true;
}

void applyDarkPalette()
{
    // Fusion follows the palette throughout; the platform's own style may not.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    // Window-level grey serves windows, alternate rows and buttons; the darker base serves
    // editable fields and tooltips.
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(220, 220, 220);
    const QColor disabledText(128, 128, 128);
    const QColor highlight(42, 130, 218);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(110, 170, 255));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(80, 80, 84));
    palette.setColor(QPalette::Midlight, QColor(62, 62, 66));
    palette.setColor(QPalette::Mid, QColor(40, 40, 42));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Only these three text roles get the grey in the Disabled group, so greyed-out labels and
    // buttons stand apart from enabled ones.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    QApplication::setPalette(palette);
}
