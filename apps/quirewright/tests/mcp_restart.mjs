// An MCP client that goes on working while the desktop program restarts
// under it: `quirewright-cli mcp --connect PORT` answers each call made while
// the program is away with that error instead of ending, and reads the
// program's new control token when it is back, on the same port or on the
// one a program started with `--control 0` writes; menu_list gives each
// entry's label and, while it shows, its place.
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

// menu_list: the tables as the program holds them, then each entry with
// its label and, for the menu bar's titles that show, its place.
const menus = await client.callTool({ name: "menu_list", arguments: {} });
check("menu_list answers", !menus.isError && menus.content.length === 2, JSON.stringify(menus.content).slice(0, 300));
const raw = JSON.parse(menus.content[0].text);
check("menu_list's first text is the nine menus' entry strings", raw.length === 9 && raw[0][0] === "File", menus.content[0].text.slice(0, 200));
const labelled = JSON.parse(menus.content[1].text);
const file = labelled[0];
check("menu_list labels the File menu and gives its place", file.menu === "File" && file.label === "File" &&
  Array.isArray(file.place) && file.place.length === 4 && file.place[2] > 0, JSON.stringify(file).slice(0, 300));
const entry = file.entries.find((e) => e.id);
check("a File entry has its id and label", entry && typeof entry.label === "string" && entry.label.length > 0,
  JSON.stringify(entry));

// Ended, and started again on a port of the system's choice: the server
// follows the port the program writes beside its token.
app("--method", "app.quit", '{"discard": true}');
for (let i = 0; i < 100 && second.exitCode === null; i++) await sleep(50);
const thirdErr = join(work, "third.err");
const third = spawn(qw, ["--control", "0"], { stdio: ["ignore", "ignore", openSync(thirdErr, "w")], env: process.env });
process.on("exit", () => {
  if (third.exitCode === null) third.kill();
});
let newPort = "";
for (let i = 0; i < 600 && !newPort; i++) {
  await sleep(50);
  const said = /control server listening on 127\.0\.0\.1:(\d+)/.exec(readFileSync(thirdErr, "utf8"));
  if (said) newPort = said[1];
}
check("the third program listens on another port", newPort !== "" && newPort !== port, newPort);
check("the program writes its port beside its token",
  readFileSync(join(config, "control-port"), "utf8").trim() === newPort);
const moved = await client.callTool({ name: "execute", arguments: { command: "file.new", params: {} } });
check("a command runs in the program on its new port", !moved.isError, textOf(moved));
const there = await client.callTool({ name: "ui_inspect", arguments: {} });
check("the server reached the program on its new port", !there.isError, textOf(there));

await client.close();
try {
  execFileSync(cli, ["app", "--port", newPort, "--method", "app.quit", '{"discard": true}'], { stdio: "ignore" });
} catch {}
for (let i = 0; i < 100 && third.exitCode === null; i++) await sleep(50);
process.exit(failures ? 1 : 0);
