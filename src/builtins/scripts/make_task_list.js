// Make task list: when every non-blank line is a task, the task markers go
// (indentation kept); otherwise every non-blank line becomes a task, its
// bullet ("-", "*" or "+" and a blank) replaced by the task marker. Lines
// that are tasks already stay as they are.
const TASK = /^([ \t]*)- \[[ xX]\] /;
function operation(lines) {
    const filled = lines.filter((line) => line.trim() !== "");
    if (filled.every((line) => TASK.test(line))) return lines.map((line) => line.replace(TASK, "$1"));
    return lines.map((line) => {
        if (line.trim() === "" || TASK.test(line)) return line;
        const lead = /^([ \t]*)(?:[-*+] )?/.exec(line);
        return lead[1] + "- [ ] " + line.slice(lead[0].length);
    });
}
