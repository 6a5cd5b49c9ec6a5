// Reset all tasks: a checked box after the indentation and an optional bullet
// becomes an open one.
function operation(lines) {
    return lines.map((line) => line.replace(/^([ \t]*(?:[-*+][ \t]+)?)\[[xX]\]/, "$1[ ]"));
}
