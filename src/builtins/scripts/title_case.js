// Title Case: every run of non-white-space characters gets its first character
// in upper case, except the small words after the first run, which go wholly
// into lower case. Works on the selection, else on the lines of the cursor.
const SMALL = new Set(["a", "an", "and", "as", "at", "but", "by", "for", "in", "nor", "of", "on", "or", "so",
    "the", "to", "up", "yet"]);
function titleCase(text) {
    return text.replace(/\S+/g, (run, offset) => {
        if (offset > 0 && SMALL.has(run.toLowerCase())) return run.toLowerCase();
        const first = String.fromCodePoint(run.codePointAt(0));
        return first.toUpperCase() + run.slice(first.length);
    });
}
const selected = editor.getSelectedText();
if (selected !== "") {
    editor.setSelectedText(titleCase(selected));
} else {
    const range = editor.getSelectedLineRange();
    editor.setTextInRange(range[0], range[1], titleCase(editor.getTextInRange(range[0], range[1])));
}
