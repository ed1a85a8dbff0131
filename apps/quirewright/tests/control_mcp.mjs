// The MCP SDK's stdio client driving the running desktop program through
// `quirewright-cli mcp --connect PORT`: the interface inspected and set,
// the menus listed, a click and a drag, a dialog filled and confirmed and
// another cancelled, and a screenshot of the window.
//
//   node control_mcp.mjs SDK-FOLDER PATH-TO-quirewright-cli PORT OUT-FOLDER
import { createRequire } from "node:module";
import { writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { pathToFileURL } from "node:url";

const [sdkFolder, cli, port, out] = process.argv.slice(2);
const require = createRequire(sdkFolder + "/");
const { Client } = await import(pathToFileURL(require.resolve("@modelcontextprotocol/sdk/client/index.js")));
const { StdioClientTransport } = await import(pathToFileURL(require.resolve("@modelcontextprotocol/sdk/client/stdio.js")));

let failures = 0;
function check(name, condition, detail = "") {
  console.log((condition ? "ok   " : "FAIL ") + name + (condition ? "" : "  " + detail));
  if (!condition) failures++;
}
const text = (result) => (result.content ?? []).filter((c) => c.type === "text").map((c) => c.text).join("\n");
const json = (result) => {
  try {
    return JSON.parse(text(result));
  } catch {
    return undefined;
  }
};

// The server keeps an unnamed screenshot in a private folder of its temporary
// folder until it has read it; the program writes only beneath the folder
// it was started in, so the temporary folder is put there.
const transport = new StdioClientTransport({
  command: cli,
  args: ["mcp", "--connect", port],
  env: { ...process.env, TMPDIR: process.cwd() },
  stderr: "pipe",
});
const client = new Client({ name: "control-e2e", version: "1.0.0" });
await client.connect(transport);
const call = (name, args = {}) => client.callTool({ name, arguments: args });

const inspected = await call("ui_inspect");
const ui = json(inspected);
check("ui_inspect", !inspected.isError && ui && Array.isArray(ui.window), text(inspected));

const set = await call("ui_set", { status: "Driven over MCP" });
check("ui_set", !set.isError, text(set));

// Its first text is the menu tables; a second gives the labelled tree.
const menuAnswer = await call("menu_list");
const menus = json({ content: (menuAnswer.content ?? []).filter((c) => c.type === "text").slice(0, 1) });
check("menu_list lists nine menus", Array.isArray(menus) && menus.length === 9, JSON.stringify(menus)?.slice(0, 200));

// A click selects a frame and a drag moves it. Their replies mean the
// events are queued, so the document is read until it shows them.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const inspectDocument = async () => json(await call("execute", { command: "document.inspect", params: {} }));
// The document once it passes the test and has not changed over three reads
// 0.1 s apart (a drag's events reach the canvas one a frame).
async function until(test) {
  let seen, last, same = 0;
  for (let i = 0; i < 100; i++) {
    seen = await inspectDocument();
    const shown = JSON.stringify(seen);
    same = seen && test(seen) && shown === last ? same + 1 : 0;
    if (same >= 2) break;
    last = shown;
    await sleep(100);
  }
  return seen;
}
await call("execute", { command: "file.new", params: {} });
await call("execute", { command: "frame.create", params: { rect: [100, 100, 300, 250] } });
await call("execute", { command: "edit.deselectAll", params: {} });
check("select_tool", !(await call("select_tool", { tool: "selection" })).isError);
const view = json(await call("ui_inspect"));
const toWindow = (px, py) => [
  Math.round(view.canvasRect[0] + (px - view.view.origin[0]) * view.view.zoom),
  Math.round(view.canvasRect[1] + (py - view.view.origin[1]) * view.view.zoom),
];
const [cx, cy] = toWindow(200, 175);
const clicked = await call("click", { x: cx, y: cy });
const selected = await until((d) => d.selection?.items?.length > 0);
check("click selects the frame under it", !clicked.isError && selected?.selection?.items?.length === 1, text(clicked));
const dragged = await call("drag", { x: cx, y: cy, toX: cx + 60, toY: cy + 40, steps: 4 });
const left = (d) => d?.spreads?.[0]?.items?.[0]?.bounds?.[0];
// Snapping may shift it by the snap zone, 4 pixels.
const moved = await until((d) => left(d) > 100.5);
check("drag moves the frame", !dragged.isError && Math.abs(left(moved) - (100 + 60 / view.view.zoom)) <= 4 / view.view.zoom + 0.01,
      text(dragged) + " " + JSON.stringify(moved?.spreads?.[0]?.items?.[0]?.bounds));

// A click or a drag without its point is refused by name, one with a point
// that is not a number by its type; none of them reaches the canvas.
const before = JSON.stringify(await inspectDocument());
for (const [tool, args, error] of [
  ["click", {}, "missing `x`"],
  ["click", { x: cx }, "missing `y`"],
  ["click", { x: "200", y: cy }, "`x` must be a number"],
  ["drag", { x: cx, y: cy, toX: cx + 10 }, "missing `toY`"],
  ["drag", { x: cx, y: cy, toX: cx + 10, toY: null }, "missing `toY`"],
]) {
  const refused = await call(tool, args);
  check(`${tool} ${JSON.stringify(args)} is refused: ${error}`, refused.isError === true && text(refused).includes(error),
        text(refused));
}
await sleep(300);
check("the refused clicks and drags changed nothing", JSON.stringify(await inspectDocument()) === before);

// A dialog opened by its action, a field set and confirmed.
const opened = await call("execute", { command: "app.newDocumentDialog", params: {} });
check("the New Document dialog opens", !opened.isError, text(opened));
const field = await call("dialog_set", { field: "pages", value: 3 });
const filled = json(field);
check("dialog_set", !field.isError && filled?.fields?.pages === 3, text(field));
const confirmed = await call("dialog_confirm");
check("dialog_confirm", !confirmed.isError, text(confirmed));
const after = json(await call("ui_inspect"));
check("the dialog is gone and a new document is open", after?.dialog === null && after.documents.length > ui.documents.length,
      JSON.stringify(after?.documents));

await call("execute", { command: "app.newDocumentDialog", params: {} });
const cancelled = await call("dialog_cancel");
check("dialog_cancel", !cancelled.isError && json(await call("ui_inspect"))?.dialog === null, text(cancelled));

// Wrong-typed or unknown values, and requests with nothing to act on, are
// refused by name and change nothing.
const uiBefore = json(await call("ui_inspect"));
const docBefore = JSON.stringify(await inspectDocument());
for (const [tool, args, error] of [
  ["ui_set", { zoom: "2" }, "`zoom` must be a number"],
  ["ui_set", { page: "2" }, "`page` must be an integer"],
  ["ui_set", { panel: "nosuchpanel" }, "unknown panel `nosuchpanel`"],
  ["ui_set", { status: "x", closePanel: 1, dockExpanded: "no" }, "`dockExpanded` must be true or false"],
  ["screenshot", { path: 7 }, "`path` must be a string"],
  ["list_commands", { filter: 5 }, "`filter` must be a string"],
  ["dialog_cancel", {}, "no dialog open"],
  ["export_png", { path: "report.pdf" }, "file.exportPdf makes a PDF"],
]) {
  const refused = await call(tool, args);
  check(`${tool} ${JSON.stringify(args)} is refused: ${error}`, refused.isError === true && text(refused).includes(error),
        text(refused));
}
const uiAfter = json(await call("ui_inspect"));
check("the refused requests changed neither the view nor the panels",
      JSON.stringify([uiAfter?.view, uiAfter?.ui, uiAfter?.status]) ===
        JSON.stringify([uiBefore?.view, uiBefore?.ui, uiBefore?.status]),
      JSON.stringify(["view", "ui", "status"].filter((k) => JSON.stringify(uiBefore?.[k]) !== JSON.stringify(uiAfter?.[k]))
        .map((k) => ({ [k]: [uiBefore?.[k], uiAfter?.[k]] }))).slice(0, 800));
check("the refused requests changed no document", JSON.stringify(await inspectDocument()) === docBefore);

// A batch step's parameter the command does not take is refused by name,
// as execute refuses it.
const batched = await call("batch", { commands: [{ command: "edit.deselectAll", params: { cuont: 1 } }] });
check("batch passes on a step's refusal of an unknown parameter", batched.isError &&
      text(batched).includes("unknown parameter `cuont` (none)"), text(batched));

// The warnings are the program's: type.char's and type.para's attributes
// given at the top level are read there and called ignored by none.
const framed = json(await call("execute", {
  command: "frame.create",
  params: { rect: [72, 300, 300, 400], content: "text", text: "Warned of nothing" },
}));
await call("execute", { command: "selection.set", params: { ids: [framed?.id] } });
const warningsOf = (result) => (result.content ?? []).filter((c) => c.type === "text" && c.text.startsWith("warning:"));
for (const [command, params] of [
  ["type.char", { fontFamily: "Source Serif 4", fontStyle: "Regular", size: 14 }],
  ["type.para", { align: "center" }],
]) {
  const applied = await call("execute", { command, params });
  check(`${command} ${JSON.stringify(params)} is applied without a warning`,
        !applied.isError && warningsOf(applied).length === 0, text(applied));
}
// A misspelt attribute is refused by name, and the good one beside it is
// called ignored by no warning.
const typed = await call("batch", { commands: [{ command: "type.char", params: { size: 15, sise: 2 } }] });
check("a batch step's misspelt attribute is refused, and nothing is called ignored",
      typed.isError === true && text(typed).includes("unknown attribute `sise`") && warningsOf(typed).length === 0,
      text(typed));
check("the attributes were applied", (await inspectDocument())?.stories?.length > 0);

// Arguments a tool does not take are refused by name; a dialog field the
// open dialog does not have is named.
for (const [tool, args, error] of [
  ["screenshot", { region: [0, 0, 10, 10] }, "unknown argument `region` (it takes path)"],
  ["inspect_document", { verbose: true }, "unknown argument `verbose` (it takes none)"],
  ["menu_list", { depth: 1 }, "unknown argument `depth` (it takes none)"],
  ["ui_inspect", { x: 1 }, "unknown argument `x` (it takes none)"],
]) {
  const refused = await call(tool, args);
  check(`${tool} ${JSON.stringify(args)} is refused: ${error}`, refused.isError === true && text(refused).includes(error),
        text(refused));
}
await call("execute", { command: "app.newDocumentDialog", params: {} });
const misnamed = await call("dialog_set", { field: "pagez", value: 2 });
check("dialog_set refuses a field the dialog does not have, by name",
      misnamed.isError === true && text(misnamed).includes("the newDocument dialog has no field `pagez` (it has "),
      text(misnamed));
await call("dialog_cancel");

// A file the program writes is checked by the program alone: a server
// started in a folder below the program's writes a page where the program
// may, and a refusal names the program's root.
{
  const { mkdirSync, existsSync } = await import("node:fs");
  const below = process.cwd() + "/below";
  mkdirSync(below, { recursive: true });
  const inner = new Client({ name: "control-e2e-below", version: "1.0.0" });
  await inner.connect(new StdioClientTransport({
    command: cli, args: ["mcp", "--connect", port], cwd: below, env: { ...process.env }, stderr: "pipe",
  }));
  const page = process.cwd() + "/exported-page.png";
  const exported = await inner.callTool({ name: "export_png", arguments: { path: page, page: 0 } });
  check("export_png writes where the program may, outside the server's folder", !exported.isError && existsSync(page),
        text(exported));
  // Beside the folder the program was started in: the test's own folder,
  // outside the program's root.
  const outside = dirname(process.cwd()) + "/outside-mcp.png";
  const refused = await inner.callTool({ name: "export_png", arguments: { path: outside } });
  check("export_png outside the program's roots is refused naming its root",
        refused.isError === true && text(refused).includes("outside the write root " + process.cwd()) &&
        !existsSync(outside), text(refused));
  const shotTo = process.cwd() + "/window-shot.png";
  const kept = await inner.callTool({ name: "screenshot", arguments: { path: shotTo } });
  check("screenshot to a path the program may write", !kept.isError && existsSync(shotTo) &&
        (kept.content ?? []).some((c) => c.type === "image"), text(kept));
  await inner.close();
}

const shot = await call("screenshot");
const image = (shot.content ?? []).find((c) => c.type === "image");
const png = image ? Buffer.from(image.data, "base64") : Buffer.alloc(0);
check("screenshot returns a PNG of the window", !shot.isError && image?.mimeType === "image/png" &&
      png.subarray(1, 4).toString() === "PNG", text(shot));
if (png.length) writeFileSync(out + "/mcp-screenshot.png", png);

await client.close();
process.exit(failures ? 1 : 0);
