#NAME "Тест"
#INDEX_LANGUAGE "Russian"
#CONTENTS_LANGUAGE "Russian"

дом{ик}
жилище
	[m1][b]сущ.[/b] [i]м.[/i] [c red]~[/c] \[1\] a<b & {{скрыто}}[s]dom.wav[/s]
	[m2][ex]\~ и \\[/ex] [trn]перевод[/trn] [lang id=1]x[/lang] [ref]изба[/ref]
кот
 [p]м.[/p] [c]зверь[/c] ['']у[/'] [sub]1[/sub][sup]2[/sup][u]u[/u][url]x[/url][com]c[/com][*]s[/*]
