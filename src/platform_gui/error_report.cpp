// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform_gui/error_report.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Function-local statics are created on first use and start empty, so real boxes are shown until a
// sink is installed.
MessageSink &errorSink()
{
    static MessageSink sink;
    return sink;
}

MessageSink &plainSink()
{
    static MessageSink sink;
    return sink;
}

void showBox(QMessageBox::Icon icon, const QString &text)
{
    // The active window is the parent. With no active window the box stands on its own.
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

QString errorReportText(const QString &message)
{
    // The rule compares character codes, not a list of marks: "Файл" ends in a code above 0x2E and
    // gets a full stop, while "Файл!" (0x21) and "x)" (0x29) stay as they are. An empty message
    // stays empty.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString applicationTitle()
{
    return QStringLiteral("Толковый словарь Глоссы");
}

void showErrorReport(const QString &message)
{
    const QString text = errorReportText(message);
    // The sink is checked on every call, so installing an empty function brings the real box back.
    if (errorSink())
        errorSink()(text);
    else
        showBox(QMessageBox::Critical, text);
}

void showPlainMessage(const QString &text)
{
    if (plainSink())
        plainSink()(text);
    else
        showBox(QMessageBox::NoIcon, text);
}

void setErrorReportSink(MessageSink sink)
{
    errorSink() = std::move(sink);
}

void setPlainMessageSink(MessageSink sink)
{
    plainSink() = std::move(sink);
}
