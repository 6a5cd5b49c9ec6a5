// The frame of the line operations: `operation(lines)`, declared in front of
// this frame, rewrites a list of lines. Without a selection it works on the
// whole text and leaves the caret at the start; with one, on the whole lines
// the selection touches, and selects them afterwards. A final line break is
// kept out of the list and put back.
const whole = editor.getSelectedRange()[1] === 0;
const range = whole ? [0, editor.getText().length] : editor.getSelectedLineRange();
let text = editor.getTextInRange(range[0], range[1]);
const finalBreak = text.endsWith("\n");
if (finalBreak) text = text.slice(0, -1);
let result = operation(text.split("\n")).join("\n");
if (finalBreak) result += "\n";
editor.setTextInRange(range[0], range[1], result);
if (whole) editor.setSelectedRange(0, 0);
else editor.setSelectedRange(range[0], result.length);
