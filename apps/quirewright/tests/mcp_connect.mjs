// The MCP SDK's stdio client on `quirewright-cli mcp --connect PORT`: the
// connected back end lists the same tools as the headless one and runs
// commands in the running desktop program.
//
//   node mcp_connect.mjs SDK-FOLDER PATH-TO-quirewright-cli PORT
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const [sdkFolder, cli, port] = process.argv.slice(2);
const require = createRequire(sdkFolder + "/");
const { Client } = await import(pathToFileURL(require.resolve("@modelcontextprotocol/sdk/client/index.js")));
const { StdioClientTransport } = await import(pathToFileURL(require.resolve("@modelcontextprotocol/sdk/client/stdio.js")));

let failures = 0;
function check(name, condition, detail = "") {
  console.log((condition ? "ok   " : "FAIL ") + name + (condition ? "" : "  " + detail));
  if (!condition) failures++;
}

// The whole environment goes along: the client finds the program's token
// through QUIREWRIGHT_CONFIG_DIR.
const transport = new StdioClientTransport({
  command: cli,
  args: ["mcp", "--connect", port],
  env: { ...process.env },
  stderr: "pipe",
});
const client = new Client({ name: "desktop-e2e", version: "1.0.0" });
await client.connect(transport);
check("connected back end", (client.getInstructions() ?? "").includes("127.0.0.1:" + port), client.getInstructions());
const { tools } = await client.listTools();
check("25 tools", tools.length === 25, tools.length);
const inspected = await client.callTool({ name: "inspect_document", arguments: {} });
check("inspect_document runs in the desktop program", !inspected.isError, JSON.stringify(inspected.content));
await client.close();
process.exit(failures ? 1 : 0);
