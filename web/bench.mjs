// The page's time to convert each sample file in headless chromium, opened
// from disk, beside the tab's floor and the command line's, from one run.
// The floor is the least a tab can do for the same job: a worker that reads
// the File in 16 MiB slices, makes one pass over the bytes (flipping the top
// bits, as the conversion of 8-bit samples does) and makes a Blob of them.
// Each round times the three in an order that rotates; the table gives the
// medians, the page's ratio to the floor (its median and range over the
// rounds) and the page's JavaScript heap after the run, which stays small
// because the WAVE file is a Blob of blocks.
// usage: node bench.mjs quarnel.html path/to/quarnel chromium [rounds [file.sam...]]
// Without files it makes samples of 1, 16, 64 and 256 MiB (8-bit) for the run.
import { spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pagePath, cli, chromiumPath, roundsText = "5", ...given] = process.argv.slice(2);
const rounds = Number(roundsText);
const median = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

let made = null;
let files = given;
if (files.length === 0) {
  made = mkdtempSync(join(existsSync("/dev/shm") ? "/dev/shm" : tmpdir(), "quarnel-page-bench-"));
  files = [1, 16, 64, 256].map((mib) => {
    const data = randomBytes(mib << 20);
    const h = Buffer.alloc(16);
    h.write("ZEVO", 0, "latin1");
    h.writeUInt32LE(data.length, 4);
    h.writeUInt32LE(44100, 8);
    h[12] = 8;
    const path = join(made, `${mib}m.sam`);
    writeFileSync(path, Buffer.concat([h, data]));
    return path;
  });
}

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--no-sandbox", "--enable-precise-memory-info"],
});
const page = await browser.newPage();
await page.goto(pathToFileURL(resolve(pagePath)).href);

// The floor's worker and its own file input, added to the page for the run.
await page.evaluate(() => {
  const source = `onmessage = (event) => {
    const file = event.data;
    const reader = new FileReaderSync();
    const parts = [];
    for (let at = 0; at < file.size; at += 16 << 20) {
      const bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, Math.min(file.size, at + (16 << 20)))));
      const words = new Uint32Array(bytes.buffer, 0, bytes.length >> 2);
      for (let i = 0; i < words.length; i++) words[i] ^= 0x80808080;
      for (let i = words.length << 2; i < bytes.length; i++) bytes[i] ^= 0x80;
      parts.push(new Blob([bytes]));
    }
    postMessage(new Blob(parts).size);
  };`;
  const floor = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
  const input = document.createElement("input");
  input.type = "file";
  input.id = "floor-input";
  input.hidden = true;
  document.body.append(input);
  input.addEventListener("change", () => {
    document.body.removeAttribute("data-floor");
    floor.postMessage(input.files[0]);
    input.value = "";
  });
  floor.onmessage = (event) => document.body.setAttribute("data-floor", String(event.data));
});

// From the pick to the row's end, as the page sees it.
async function pageRun(file) {
  await page.evaluate(() => document.getElementById("clear").click());
  const t0 = Date.now();
  await page.setInputFiles("#pick-files", file);
  await page.waitForSelector(".row.done", { timeout: 600000 });
  const ms = Date.now() - t0;
  if ((await page.locator(".row .summary").count()) !== 1) throw new Error(`${file}: the page did not convert it`);
  return ms;
}

async function floorRun(file) {
  const t0 = Date.now();
  await page.setInputFiles("#floor-input", file);
  await page.waitForSelector("body[data-floor]", { timeout: 600000 });
  return Date.now() - t0;
}

function cliRun(file) {
  const t0 = process.hrtime.bigint();
  const run = spawnSync(cli, [file], { stdio: "ignore" });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (run.status !== 0) throw new Error(`${file}: quarnel failed`);
  rmSync(file.replace(/\.[^./]*$/, ".WAV"));
  return ms;
}

const columns = [
  ["sample", 14],
  ["page ms", 9],
  ["floor ms", 9],
  ["quarnel ms", 11],
  ["page/floor", 18],
  ["page/quarnel", 13],
  ["page heap MiB", 14],
];
console.log(columns.map(([t, w], i) => (i ? t.padStart(w) : t.padEnd(w))).join(" "));
for (const file of files) {
  await pageRun(file); // compiles and warms up
  await floorRun(file);
  const times = { page: [], floor: [], cli: [] };
  const runs = { page: pageRun, floor: floorRun, cli: cliRun };
  const kinds = ["page", "floor", "cli"];
  for (let i = 0; i < rounds; i++)
    for (let k = 0; k < 3; k++) {
      const kind = kinds[(i + k) % 3];
      times[kind].push(await runs[kind](file));
    }
  const ratios = times.page.map((p, i) => p / times.floor[i]);
  const heap = await page.evaluate(() => performance.memory.usedJSHeapSize / 1048576);
  const cells = [
    file.split("/").slice(-1)[0],
    median(times.page).toFixed(0),
    median(times.floor).toFixed(0),
    median(times.cli).toFixed(1),
    `${median(ratios).toFixed(2)} (${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`,
    (median(times.page) / median(times.cli)).toFixed(1),
    heap.toFixed(1),
  ];
  console.log(cells.map((c, i) => (i ? c.padStart(columns[i][1]) : c.padEnd(columns[i][1]))).join(" "));
}
await browser.close();
if (made) rmSync(made, { recursive: true, force: true });
