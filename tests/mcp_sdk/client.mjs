// Drives `quillery mcp` with the official MCP TypeScript SDK client: connect
// (the SDK's initialize handshake), list the tools (the SDK checks the result's
// shape; every input schema is compiled here by a strict JSON Schema
// validator), ping, call an unknown tool, close. Exits non-zero on any fault.
//
//   node client.mjs <quillery executable> <empty data folder>
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport, getDefaultEnvironment } from "@modelcontextprotocol/sdk/client/stdio.js";
import { AjvJsonSchemaValidator } from "@modelcontextprotocol/sdk/validation/ajv";
import Ajv from "ajv";

const [executable, dataDir] = process.argv.slice(2);
assert.ok(executable && dataDir, "usage: client.mjs <quillery executable> <data folder>");

const transport = new StdioClientTransport({
  command: executable,
  args: ["mcp"],
  env: { ...getDefaultEnvironment(), QUILLERY_DATA_DIR: dataDir, TZ: "UTC" },
  stderr: "pipe",
});
let serverErrors = "";
transport.stderr.on("data", (chunk) => (serverErrors += chunk));

const client = new Client({ name: "quillery-e2e", version: "1.0.0" });
const watchdog = setTimeout(() => {
  console.error("the server did not answer within 30 seconds");
  process.exit(1);
}, 30_000);

try {
  await client.connect(transport);
  assert.deepEqual(client.getServerVersion(), { name: "quillery", title: "Quillery", version: "1.0.0" });
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
  assert.match(client.getInstructions(), /^Quillery is the user's quick-capture notes app/);

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((t) => t.name), [
    "get_status", "search_drafts", "list_drafts", "get_draft", "create_draft", "append_to_draft",
    "update_draft", "list_tags", "list_workspaces", "list_actions", "run_action", "process_template",
    "get_versions", "open_in_app", "get_current_draft",
  ]);
  const strict = new AjvJsonSchemaValidator(new Ajv({ strict: true, validateSchema: true, allErrors: true }));
  for (const tool of tools) {
    const validate = strict.getValidator(tool.inputSchema);
    const required = tool.inputSchema.required ?? [];
    assert.equal(validate({}).valid, required.length === 0, `${tool.name}: empty arguments`);
    for (const [name, property] of Object.entries(tool.inputSchema.properties)) {
      if (!("default" in property)) continue;
      const args = Object.fromEntries(required.map((r) => [r, "x"]));
      args[name] = property.default;
      assert.ok(validate(args).valid, `${tool.name}: the default of ${name} fits its own schema`);
    }
  }
  assert.equal(tools.filter((t) => t.annotations).length, 10);

  assert.deepEqual(await client.ping(), {});

  const unknown = await client.callTool({ name: "no_such_tool", arguments: {} });
  assert.equal(unknown.isError, true);
  assert.deepEqual(unknown.content, [{ type: "text", text: "Error: unknown tool no_such_tool" }]);
  assert.equal(unknown.structuredContent, undefined);

  // Closing ends the server's input: it must end by itself with status 0.
  const child = transport._process;
  const exited = new Promise((resolve) => child.once("close", (code, signal) => resolve({ code, signal })));
  await client.close();
  assert.deepEqual(await exited, { code: 0, signal: null });
  assert.equal(serverErrors, "", "the server writes nothing to standard error");
} catch (error) {
  console.error(error);
  if (serverErrors) console.error("server's standard error:\n" + serverErrors);
  process.exit(1);
} finally {
  clearTimeout(watchdog);
}
console.log("MCP SDK client: connect, list tools, ping, call, close: ok");
