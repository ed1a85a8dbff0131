// The MCP SDK's stdio client on `quirewright-cli mcp`: the handshake, the
// tool list (every input schema compiled by Ajv in strict mode), tool calls
// and resources, as an agent sees them.
//
//   node sdk_client_test.mjs PATH-TO-quirewright-cli
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import Ajv from "ajv";

const cli = process.argv[2];
let failures = 0;
function check(name, condition, detail = "") {
  console.log((condition ? "ok   " : "FAIL ") + name + (condition ? "" : "  " + detail));
  if (!condition) failures++;
}
const textOf = (result) => result.content[result.content.length - 1].text;

const work = mkdtempSync(join(tmpdir(), "qw-mcp-sdk-"));
const transport = new StdioClientTransport({ command: cli, args: ["mcp"], cwd: work, stderr: "pipe" });
const client = new Client({ name: "sdk-test", version: "1.0.0" });
await client.connect(transport);

// The version the server answers a client that asks for its own.
const handshake = JSON.parse(execFileSync(cli, ["mcp"], {
  cwd: work,
  input: JSON.stringify({ jsonrpc: "2.0", id: 1, method: "initialize", params: { protocolVersion: "2025-06-18" } }) + "\n",
  stdio: ["pipe", "pipe", "ignore"],
}).toString());
check("protocol 2025-06-18", handshake.result.protocolVersion === "2025-06-18", JSON.stringify(handshake.result));
const info = client.getServerVersion();
check("serverInfo quirewright", info?.name === "quirewright" && info?.title === "Omvex Rodove", JSON.stringify(info));
check("instructions", (client.getInstructions() ?? "").includes("Backend: headless (in-process engine, no window)."));

const { tools } = await client.listTools();
check("25 tools", tools.length === 25, tools.length);
check("first and last", tools[0].name === "list_commands" && tools[24].name === "dialog_cancel");
const readOnly = tools.filter((t) => t.annotations.readOnlyHint).map((t) => t.name);
check("five read-only", JSON.stringify(readOnly) ===
  JSON.stringify(["list_commands", "inspect_document", "get_story", "menu_list", "ui_inspect"]), readOnly);
const ajv = new Ajv({ strict: true });
for (const tool of tools) {
  let compiled = false;
  let error = "";
  try {
    ajv.compile(tool.inputSchema);
    compiled = true;
  } catch (e) {
    error = e.message;
  }
  check("strict schema " + tool.name, compiled, error);
}

const frame = await client.callTool({
  name: "execute",
  arguments: { command: "frame.create", params: { rect: [36, 36, 576, 300], content: "text", text: "Hello" } },
});
check("execute frame.create", !frame.isError, textOf(frame));
const created = frame.isError ? {} : JSON.parse(textOf(frame));
const story = await client.callTool({ name: "get_story", arguments: { story: created.story } });
check("get_story", !story.isError && JSON.parse(textOf(story)).text === "Hello", textOf(story));

const page = await client.callTool({ name: "render_page", arguments: {} });
check("render_page image", !page.isError && page.content[0].type === "image" && page.content[0].mimeType === "image/png");
const png = join(work, "page.png");
writeFileSync(png, Buffer.from(page.content[0].data, "base64"));
const size = execFileSync("identify", ["-format", "%m %w %h", png]).toString();
check("identify: 612 x 792 PNG", size === "PNG 612 792", size);

const batch = await client.callTool({
  name: "batch",
  arguments: { commands: [{ command: "edit.deselectAll" }, { command: "no.such" }, { command: "edit.deselectAll" }] },
});
const report = JSON.parse(textOf(batch));
check("batch failing at step 2", batch.isError && report.failedIndex === 1 && report.completed === 1
  && report.failedCommand === "no.such", textOf(batch));

const refused = await client.callTool({ name: "ui_inspect", arguments: {} });
check("ui_inspect refused headless", refused.isError && textOf(refused).startsWith(
  "ui_inspect: `ui_inspect` is not available headless; it needs the desktop app"), textOf(refused));

const { resources } = await client.listResources();
check("two resources", resources.length === 2);
const commands = await client.readResource({ uri: "quirewright://commands" });
const list = JSON.parse(commands.contents[0].text);
check("commands resource parses", Array.isArray(list) && list.some((c) => c.id === "frame.create"));
const document = await client.readResource({ uri: "quirewright://document" });
const summary = JSON.parse(document.contents[0].text);
check("document resource parses", typeof summary === "object" && Array.isArray(summary.spreads),
  document.contents[0].text.slice(0, 200));

await client.close();
rmSync(work, { recursive: true, force: true });
process.exit(failures ? 1 : 0);
