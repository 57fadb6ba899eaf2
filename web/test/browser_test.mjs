// The page against the command line, in headless chromium from file://:
// every row's summary line or message, every downloaded WAVE file byte for
// byte, the player's duration, the .zip's contents, and that nothing left
// the page. usage: node browser_test.mjs quarnel.html path/to/quarnel chromium
import { execFileSync, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pagePath, cli, chromiumPath] = process.argv.slice(2).map((p) => resolve(p));
const source = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const work = mkdtempSync(join(tmpdir(), "quarnel-browser-"));
let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAIL: ${what}`);
  }
}

// A sample file: the magic, declared length, rate and width byte, three
// bytes never read, then the samples.
function sample(width, rate, data, declared = data.length) {
  const h = Buffer.alloc(16);
  h.write("ZEVO", 0, "latin1");
  h.writeUInt32LE(declared >>> 0, 4);
  h.writeUInt32LE(rate >>> 0, 8);
  h[12] = width;
  return Buffer.concat([h, data]);
}

// What `quarnel NAME` does, run in a folder of its own that holds the file
// under the name the command line opens (NAME, or NAME.SAM without an
// extension): its output lines and the WAVE file it wrote.
function commandLine(name, bytes) {
  const dir = mkdtempSync(join(work, "cli-"));
  const opened = /\.[^/]*$/.test(name) ? name : `${name}.SAM`;
  mkdirSync(dirname(join(dir, opened)), { recursive: true });
  writeFileSync(join(dir, opened), bytes);
  const run = spawnSync(cli, [name], { cwd: dir, encoding: "latin1" });
  const outName = opened.replace(/\.[^./]*$/, ".WAV");
  let wave = null;
  try {
    wave = readFileSync(join(dir, outName));
  } catch {}
  return { status: run.status, out: run.stdout, err: run.stderr, outName, wave };
}

// Each row's text, and each WAVE file through its own download link.
// Chromium stops a page's downloads after a few dozen in a row, so a batch
// may have only its first `downloads` rows fetched through their links (the
// .zip then brings every file).
async function checkRows(page, cases, downloads = cases.length) {
  await page.waitForFunction((n) => document.querySelectorAll(".row.done").length === n, cases.length, { timeout: 180000 });
  const rows = page.locator(".row");
  check((await rows.count()) === cases.length, `${cases.length} rows`);
  for (let i = 0; i < cases.length; i++) {
    const c = cases[i];
    const row = rows.nth(i);
    const expected = commandLine(c.name, c.bytes);
    c.expected = expected;
    check((await row.locator(".input").innerText()) === c.name, `row ${i} is ${c.name}`);
    check((await row.locator(".output").innerText()) === expected.outName, `${c.name}: output name ${expected.outName}`);
    if (process.env.QUARNEL_TEST_VERBOSE) console.log(c.name, expected.status, JSON.stringify(expected.out + expected.err));
    if (expected.status !== 0) {
      const message = await row.locator(".message samp").textContent();
      check(message + "\n" === expected.err, `${c.name}: message ${JSON.stringify(message)} is the command line's ${JSON.stringify(expected.err)}`);
      check((await row.locator("a[download], audio").count()) === 0, `${c.name}: no player or link after a failure`);
      continue;
    }
    const summary = await row.locator(".summary samp").textContent();
    check(summary + "\n" === expected.out, `${c.name}: summary ${JSON.stringify(summary)} is the command line's ${JSON.stringify(expected.out)}`);
    const link = row.locator("a[download]");
    check((await link.getAttribute("download")) === basename(expected.outName), `${c.name}: download="${basename(expected.outName)}"`);
    check((await link.getAttribute("href")).startsWith("blob:"), `${c.name}: the link is to the WAVE Blob`);
    if (i < downloads) {
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: 20000 }), link.click()]);
      const saved = readFileSync(await download.path());
      check(expected.wave !== null && Buffer.compare(saved, expected.wave) === 0, `${c.name}: the downloaded WAVE file is the command line's, byte for byte (${saved.length} and ${expected.wave && expected.wave.length} bytes)`);
    }
    for (const note of c.notes || []) {
      const notes = (await row.locator(".notes").count()) ? await row.locator(".notes").innerText() : "";
      check(notes.includes(note), `${c.name}: a note says "${note}"`);
    }
    if (c.plays) {
      // The player's duration: the summary's sample count over its rate.
      const [, rate, samples] = expected.out.match(/ (\d+)Hz, \d+ bits, (\d+) samples/).map(Number);
      const duration = await row.locator("audio").evaluate(
        (a) => new Promise((resolve) => {
          if (a.readyState >= 1) resolve(a.duration);
          a.addEventListener("loadedmetadata", () => resolve(a.duration));
          a.addEventListener("error", () => resolve(-1));
        })
      );
      check(Math.abs(duration - samples / rate) <= 2 / rate, `${c.name}: the player's duration ${duration} s is ${samples / rate} s`);
    }
  }
}

const tone = readFileSync(join(source, "examples", "tone.sam"));
const first = [
  { name: "tone.sam", bytes: tone, plays: true },
  { name: "odd8.sam", bytes: sample(8, 11025, randomBytes(1001)), plays: true },
  { name: "odd16.SAM", bytes: sample(16, 22050, randomBytes(2001)), plays: true },
  { name: "width12.sam", bytes: sample(12, 8000, randomBytes(100)), notes: ["Width 12"] },
  { name: "magic.sam", bytes: Buffer.concat([Buffer.from("ZEVA"), sample(8, 8000, randomBytes(10)).subarray(4)]) },
  { name: "cut.sam", bytes: sample(8, 8000, Buffer.alloc(0)).subarray(0, 10) },
  { name: "big.sam", bytes: sample(8, 44100, randomBytes(64 << 20)), plays: true },
];
// Forty at once, every width and name rule among them.
const many = [];
for (let i = 0; i < 40; i++) {
  const width = [8, 16, 0, 12][i % 4];
  const size = 200 + i * 37;
  const declared = i % 5 === 1 ? size + 100 : i % 5 === 2 ? size - 50 : size;
  const rate = i % 10 === 3 ? 0 : 8000 + i * 100;
  const name = i === 7 ? "noext" : i === 8 ? "a.b.c" : `many-${String(i).padStart(2, "0")}.${i % 2 ? "SAM" : "sam"}`;
  const notes = [];
  if (width === 0) notes.push("Width 0");
  if (width === 12) notes.push("Width 12");
  if (rate === 0) notes.push("Rate 0");
  if (declared > size) notes.push("only");
  if (declared < size) notes.push("never play the rest");
  many.push({ name, bytes: sample(width, rate, randomBytes(size), declared), notes, plays: width === 8 && rate > 0 && declared === size });
}
many.push({ name: "short.sam", bytes: Buffer.from("ZEV") });

const files = join(work, "files");
mkdirSync(files);
const browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox"] });
try {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  const pageUrl = pathToFileURL(pagePath).href;
  const requests = [];
  page.on("request", (r) => requests.push(r.url()));
  page.on("pageerror", (e) => check(false, `no error in the page: ${e.message}`));
  await page.addInitScript(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation", (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  await page.goto(pageUrl);
  check((await page.locator("#offline").innerText()).includes("it makes no network request"), "the page says it makes no network request");

  // Files of another name, since setInputFiles names them by their paths.
  const picked = first.map((c) => {
    const p = join(files, c.name);
    writeFileSync(p, c.bytes);
    return p;
  });
  await page.setInputFiles("#pick-files", picked);
  await checkRows(page, first);
  // The picture the README shows: the picker and the first rows.
  await page.evaluate(() => window.scrollTo(0, document.getElementById("drop").offsetTop - 8));
  await page.screenshot({ path: join(dirname(pagePath), "screenshot.png") });

  // Readable at 200 % zoom: at half the width nothing runs off to the side.
  await page.setViewportSize({ width: 500, height: 900 });
  check(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), "nothing overflows at 200 % zoom");
  await page.setViewportSize({ width: 1000, height: 900 });

  // A dropped file, as a drop of files that the browser gives no entries for.
  await page.click("#clear");
  const dropped = { name: "dropped.sam", bytes: tone, plays: true };
  const transfer = await page.evaluateHandle((bytes) => {
    const t = new DataTransfer();
    t.items.add(new File([new Uint8Array(bytes)], "dropped.sam"));
    return t;
  }, [...tone]);
  await page.dispatchEvent("#drop", "drop", { dataTransfer: transfer });
  await checkRows(page, [dropped]);

  // Forty files at once, from a folder: named by their paths below it.
  await page.click("#clear");
  const folder = join(files, "folder");
  mkdirSync(folder);
  for (const c of many) writeFileSync(join(folder, c.name), c.bytes);
  await page.setInputFiles("#pick-folder", folder);
  const order = await page.locator(".row .input").allInnerTexts();
  const byName = new Map(many.map((c) => [`folder/${c.name}`, c]));
  const foldered = order.map((n) => ({ ...byName.get(n), name: n }));
  check(foldered.length === many.length && foldered.every((c) => c.bytes), `the folder gave all ${many.length} files`);
  await checkRows(page, foldered, 10);

  // Download all, from the keyboard: one .zip of every WAVE file.
  await page.focus("#download-all");
  const [zipDownload] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
  const unzipped = join(work, "unzipped");
  execFileSync("unzip", ["-q", await zipDownload.path(), "-d", unzipped]);
  const expectedEntries = foldered.filter((c) => c.expected.status === 0).map((c) => c.expected.outName).sort();
  const entries = readdirSync(join(unzipped, "folder")).map((n) => `folder/${n}`).sort();
  check(JSON.stringify(entries) === JSON.stringify(expectedEntries), `the .zip holds ${expectedEntries.length} WAVE files: ${entries.join(" ")}`);
  for (const c of foldered)
    if (c.expected.status === 0)
      check(Buffer.compare(readFileSync(join(unzipped, c.expected.outName)), c.expected.wave) === 0, `${c.name}: the .zip's WAVE file is the command line's`);

  check((await page.evaluate(() => window.violations)).length === 0, `no Content-Security-Policy violation: ${await page.evaluate(() => window.violations.join(", "))}`);
  const left = requests.filter((u) => u !== pageUrl && !u.startsWith("blob:null/"));
  check(left.length === 0, `no request left the page: ${left.join(" ")}`);
  check(requests.includes(pageUrl), "the page itself was seen as a request, so requests are recorded");
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
if (failures) {
  console.log(`${failures} checks failed`);
  process.exit(1);
}
console.log("the page gives what the command line gives");
