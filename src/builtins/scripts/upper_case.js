function convert(text) {
    return text.toUpperCase();
}
