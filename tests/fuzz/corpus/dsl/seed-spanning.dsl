a
	[b]one
	two[/b] [c #12ab]x[/c] [c red"><script>]y[/c]
{{open comment
