// An MCP client that goes on working while the desktop program restarts
// under it: `quirewright-cli mcp --connect PORT` answers each call made while
// the program is away with that error instead of ending, and reads the
// program's new control token when it is back.
//
//   node mcp_restart.mjs SDK-FOLDER PATH-TO-quirewright PATH-TO-quirewright-cli PORT WORK-FOLDER
import { execFileSync, spawn } from "node:child_process";
import { openSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [sdkFolder, qw, cli, port, work] = process.argv.slice(2);
const require = createRequire(sdkFolder + "/");
const { Client } = await import(pathToFileURL(require.resolve("@modelcontextprotocol/sdk/client/index.js")));
const { StdioClientTransport, getDefaultEnvironment } =
  await import(pathToFileURL(require.resolve("@modelcontextprotocol/sdk/client/stdio.js")));

let failures = 0;
function check(name, condition, detail = "") {
  console.log((condition ? "ok   " : "FAIL ") + name + (condition ? "" : "  " + detail));
  if (!condition) failures++;
}
const textOf = (result) => result.content[result.content.length - 1].text;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const config = process.env.QUIREWRIGHT_CONFIG_DIR;
const token = () => readFileSync(join(config, "control-token"), "utf8").trim();
const app = (...args) => execFileSync(cli, ["app", "--port", port, ...args], { stdio: ["ignore", "pipe", "ignore"] });
// The interface request answers with or without a document open, where
// document.inspect is refused until one is (the second program starts empty).
async function reachable() {
  try {
    app("--method", "ui.inspect");
    return true;
  } catch {
    return false;
  }
}

// The SDK passes only a few variables to the servers it starts: the
// configuration folder is given in the client's settings, as the README
// shows.
const transport = new StdioClientTransport({
  command: cli,
  args: ["mcp", "--connect", port],
  env: { ...getDefaultEnvironment(), QUIREWRIGHT_CONFIG_DIR: config },
  stderr: "pipe",
});
const client = new Client({ name: "restart-e2e", version: "1.0.0" });
await client.connect(transport);
const first = await client.callTool({ name: "inspect_document", arguments: {} });
check("inspect_document in the first program", !first.isError, textOf(first));
const firstToken = token();

// The program ends: calls answer with the error, the server goes on.
app("--method", "app.quit", '{"discard": true}');
for (let i = 0; i < 200 && (await reachable()); i++) await sleep(50);
const away = await client.callTool({ name: "inspect_document", arguments: {} });
check("a call while the program is away is an error", away.isError === true, JSON.stringify(away.content));
check("the error says it cannot be reached", /not reachable/.test(textOf(away)), textOf(away));
const stillThere = await client.listTools();
check("the server still answers", stillThere.tools.length === 25, stillThere.tools.length);

// Started again on the same port, with a new token.
const err = openSync(join(work, "second.err"), "w");
const second = spawn(qw, ["--control", port], { stdio: ["ignore", "ignore", err], env: process.env });
// Ended with this script whatever happens to it.
process.on("exit", () => {
  if (second.exitCode === null) second.kill();
});
for (let i = 0; i < 600 && !(await reachable()); i++) await sleep(50);
check("the program writes a new token", token() !== firstToken);
const made = await client.callTool({
  name: "execute",
  arguments: { command: "file.new", params: {} },
});
check("a command runs in the second program", !made.isError, textOf(made));
const frame = await client.callTool({
  name: "execute",
  arguments: { command: "frame.create", params: { rect: [72, 72, 300, 200], content: "text", text: "Back again" } },
});
check("frame.create in the second program", !frame.isError, textOf(frame));
const seen = JSON.parse(app("document.inspect").toString());
const items = (seen.spreads ?? []).flatMap((s) => s.items ?? []);
check("the program holds the frame", items.some((it) => it.kind === "<text frame>"), JSON.stringify(seen).slice(0, 300));

await client.close();
try {
  app("--method", "app.quit", '{"discard": true}');
} catch {}
for (let i = 0; i < 100 && second.exitCode === null; i++) await sleep(50);
process.exit(failures ? 1 : 0);
