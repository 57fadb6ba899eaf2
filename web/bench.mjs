// The page's time to convert each sample file in headless chromium, beside
// the command line's, in pairs whose order alternates. Prints one line a
// file: median milliseconds of each, the median ratio of the pairs (range),
// and the page's JavaScript heap after the run, which stays small because
// the WAVE file is a Blob of blocks.
// usage: node bench.mjs quarnel.html path/to/quarnel chromium pairs file.sam...
import { spawnSync } from "node:child_process";
import { rmSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pagePath, cli, chromiumPath, pairsText, ...files] = process.argv.slice(2);
const pairs = Number(pairsText);
const median = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox", "--enable-precise-memory-info"] });
const page = await browser.newPage();
await page.goto(pathToFileURL(resolve(pagePath)).href);

// From the pick to the row's end, as the page sees it.
async function pageRun(file) {
  await page.evaluate(() => document.getElementById("clear").click());
  const t0 = Date.now();
  await page.setInputFiles("#pick-files", file);
  await page.waitForSelector(".row.done", { timeout: 600000 });
  const ms = Date.now() - t0;
  if (process.env.QUARNEL_BENCH_VERBOSE) console.log("worker ms", await page.locator(".row").getAttribute("data-ms"));
  if ((await page.locator(".row .summary").count()) !== 1) throw new Error(`${file}: the page did not convert it`);
  return ms;
}

function cliRun(file) {
  const t0 = process.hrtime.bigint();
  const run = spawnSync(cli, [file], { stdio: "ignore" });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (run.status !== 0) throw new Error(`${file}: quarnel failed`);
  rmSync(file.replace(/\.[^./]*$/, ".WAV"));
  return ms;
}

console.log(`${"sample".padEnd(28)} ${"quarnel ms".padStart(10)} ${"page ms".padStart(9)} ${"page/quarnel".padStart(20)} ${"page heap MiB".padStart(14)}`);
for (const file of files) {
  await pageRun(file); // compiles and warms up
  const cliMs = [], pageMs = [];
  for (let i = 0; i < pairs; i++) {
    if (i % 2) { pageMs.push(await pageRun(file)); cliMs.push(cliRun(file)); }
    else { cliMs.push(cliRun(file)); pageMs.push(await pageRun(file)); }
  }
  const ratios = pageMs.map((p, i) => p / cliMs[i]);
  const heap = await page.evaluate(() => performance.memory.usedJSHeapSize / 1048576);
  console.log(`${file.split("/").slice(-2).join("/").padEnd(28)} ${median(cliMs).toFixed(1).padStart(10)} ${median(pageMs).toFixed(0).padStart(9)} ${`${median(ratios).toFixed(1)} (${Math.min(...ratios).toFixed(1)}-${Math.max(...ratios).toFixed(1)})`.padStart(20)} ${heap.toFixed(1).padStart(14)}`);
}
await browser.close();
