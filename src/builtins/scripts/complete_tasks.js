// Complete all tasks: an open box after the indentation and an optional
// bullet becomes a checked one.
function operation(lines) {
    return lines.map((line) => line.replace(/^([ \t]*(?:[-*+][ \t]+)?)\[ \]/, "$1[x]"));
}
