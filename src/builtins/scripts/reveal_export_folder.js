// Shows the folder that "Save to Documents" and "Export as HTML" write to.
app.openURL("file://" + FileManager.createCloud().basePath);
