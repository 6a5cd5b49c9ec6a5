// Sort lines. Scripts have no access to the locale's collation, so this order
// stands in for it: letters compared with case and accents folded, runs of
// digits by their numeric value, and a code-point comparison of the lines
// themselves breaking ties, so that the order is total and fixed.
function foldForSort(text) {
    return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
}
function compareCodePoints(a, b) {
    const x = Array.from(a, (c) => c.codePointAt(0));
    const y = Array.from(b, (c) => c.codePointAt(0));
    for (let i = 0; i < x.length && i < y.length; i++) {
        if (x[i] !== y[i]) return x[i] - y[i];
    }
    return x.length - y.length;
}
// Digit runs of any length by value: without leading zeros, the longer run is
// the larger number, and runs of equal length compare digit by digit.
function compareNumbers(a, b) {
    const x = a.replace(/^0+/, "");
    const y = b.replace(/^0+/, "");
    return x.length !== y.length ? x.length - y.length : compareCodePoints(x, y);
}
function compareLines(a, b) {
    const x = foldForSort(a).match(/\d+|\D+/g) || [];
    const y = foldForSort(b).match(/\d+|\D+/g) || [];
    for (let i = 0; i < x.length && i < y.length; i++) {
        const numbers = /^\d/.test(x[i]) && /^\d/.test(y[i]);
        const order = numbers ? compareNumbers(x[i], y[i]) : compareCodePoints(x[i], y[i]);
        if (order !== 0) return order;
    }
    return x.length !== y.length ? x.length - y.length : compareCodePoints(a, b);
}
function operation(lines) {
    return lines.sort(compareLines);
}
