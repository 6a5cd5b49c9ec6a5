// Opens the file that the step before wrote.
app.openURL("file://" + draft.getTemplateTag("file_path"));
