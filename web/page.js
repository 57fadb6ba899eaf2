// The page: lists the files picked or dropped, hands them to the worker,
// which converts them with the core, and shows each result in a row.
// WASM_BASE64, WORKER_SOURCE and fflate come before this in the same script.
"use strict";

const wasm = Uint8Array.from(atob(WASM_BASE64), (c) => c.charCodeAt(0));

// The names come from the core too; this instance of it only forms names:
// the one the command line would open for a name, and its output.
const namer = WebAssembly.instantiate(wasm, {
  quarnel: { read: () => 0, write: () => 0, print() {} },
}).then(({ instance }) => {
  const core = instance.exports;
  core._initialize();
  const decode = (ptr) => new TextDecoder().decode(new Uint8Array(core.memory.buffer, ptr, core.quarnel_name_size()));
  return (name) => {
    const encoded = new TextEncoder().encode(name);
    new Uint8Array(core.memory.buffer, core.quarnel_name_buffer(encoded.length), encoded.length).set(encoded);
    return { opened: decode(core.quarnel_input_name()), output: decode(core.quarnel_output_name()) };
  };
});

const worker = new Worker(URL.createObjectURL(new Blob([WORKER_SOURCE], { type: "text/javascript" })));
worker.postMessage({ type: "start", wasm });

const rowsList = document.getElementById("rows");
const statusLine = document.getElementById("status");
const notices = document.getElementById("notices");
const downloadAll = document.getElementById("download-all");
const clear = document.getElementById("clear");

let nextId = 0;
const rows = new Map(); // id -> row state, in the order of the list
const queued = []; // files picked or dropped whose rows are still to be made
const counts = { pending: 0, converted: 0, failed: 0 };
let zipping = false;

// Rows are made, and files handed to the worker, this many at a time, one
// batch a task, so that the page keeps answering while thousands come in.
const rowsPerBatch = 100;
// At most this many players at once: the browser has room for a limited
// number of media players in one page.
const maxPlayers = 4;
const players = []; // rows with a player, the oldest first

function element(tag, attributes = {}, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

function baseName(path) {
  return path.slice(path.lastIndexOf("/") + 1);
}

function plural(n, one, many) {
  return `${n.toLocaleString("en")} ${n === 1 ? one : many}`;
}

function showStatus() {
  const all = rows.size + queued.length;
  const done = counts.converted + counts.failed;
  if (zipping) statusLine.textContent = "Making the .zip…";
  else if (all === 0) statusLine.textContent = "No files yet.";
  else if (counts.pending > 0) statusLine.textContent = `Converting: ${done} of ${all} done.`;
  else
    statusLine.textContent = `${plural(all, "file", "files")}: ${counts.converted.toLocaleString("en")} converted, ${counts.failed.toLocaleString("en")} failed.`;
  downloadAll.disabled = counts.pending > 0 || counts.converted === 0;
  // Not disabled while zipping, so that it keeps the focus.
  downloadAll.setAttribute("aria-disabled", String(zipping));
  clear.disabled = zipping || counts.pending > 0 || all === 0;
}

// Where the command line would take the same name otherwise.
function nameNote(name, opened, output) {
  if (opened.toUpperCase() === output.toUpperCase())
    return `The command line refuses ${name} as its input: its WAVE file would be the input itself.`;
  if (opened !== name.replaceAll("\\", "/"))
    return `The command line, given ${name}, reads ${opened} instead; here the file itself is converted.`;
  return null;
}

// Adds one batch of files, in the order of their paths. `name` is the file's
// name, or its path below the folder that was picked or dropped: what one
// would type after `quarnel` in the folder above.
function addFiles(found) {
  const sorted = [...found].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const idle = queued.length === 0;
  queued.push(...sorted);
  counts.pending += sorted.length;
  if (idle && sorted.length) namer.then(takeBatch);
  showStatus();
}

// Takes the next files of the queue: names them, hands them to the worker
// and makes their rows, then leaves the rest to a later task.
function takeBatch(nameOf) {
  const fragment = document.createDocumentFragment();
  for (const { file, name } of queued.splice(0, rowsPerBatch)) {
    const id = nextId++;
    const { opened, output } = nameOf(name);
    const row = { id, file, name, output, note: nameNote(name, opened, output), result: null };
    rows.set(id, row);
    worker.postMessage({ type: "convert", id, file, name });
    row.li = element("li", { class: "row", id: `row-${id}` });
    const heading = element("h3");
    heading.append(element("span", { class: "input" }, name));
    row.arrow = [document.createTextNode(" → "), element("span", { class: "output" }, output)];
    heading.append(...row.arrow);
    row.li.append(heading);
    if (row.note) row.li.append(element("p", { class: "name-note" }, row.note));
    fragment.append(row.li);
  }
  rowsList.append(fragment);
  showStatus();
  if (queued.length) setTimeout(() => takeBatch(nameOf), 0);
}

function showProgress(row) {
  if (row.result) return;
  if (!row.progress) {
    row.progress = element("progress", {
      max: String(Math.max(row.file.size, 1)),
      "aria-label": `Converting ${row.name}`,
    });
    row.li.append(row.progress);
  }
  row.progress.value = row.done;
}

function seconds(bytes, bytesPerSample, rate) {
  return rate === 0 ? null : Math.floor(bytes / bytesPerSample) / rate;
}

// As a player shows it (h:mm:ss or m:ss) past a minute, with the seconds exact.
function formatSeconds(s) {
  if (s === null) return "none (rate 0)";
  const exact = `${s.toLocaleString("en", { minimumFractionDigits: 3, maximumFractionDigits: 3 })} s`;
  if (s < 60) return exact;
  const whole = Math.floor(s);
  const two = (n) => String(n).padStart(2, "0");
  const h = Math.floor(whole / 3600);
  const m = Math.floor(whole / 60) % 60;
  const clock = h > 0 ? `${h}:${two(m)}:${two(whole % 60)}` : `${m}:${two(whole % 60)}`;
  return `${clock} (${exact})`;
}

// Where players take the WAVE file differently: see the README's table.
function notes(f) {
  const n = [];
  if (f.width === 0) n.push("Width 0: the WAVE file says 0 bits per sample, and almost all players refuse it.");
  else if (f.width !== 8 && f.width !== 16)
    n.push(
      `Width ${f.width}: the WAVE file says ${f.width} bits per sample with one byte a sample; ` +
        "only some players (GStreamer) decode it right, most play noise at the wrong length. " +
        "This browser may not play it.",
    );
  if (f.rate === 0) n.push("Rate 0: most players refuse it.");
  const declared = plural(f.declaredLength, "byte", "bytes");
  if (f.declaredLength > f.dataLength)
    n.push(
      `The header declares ${declared} of samples, but only ${plural(f.dataLength, "byte follows", "bytes follow")}: ` +
        "most players stop at the end of the data, some report the declared duration.",
    );
  else if (f.declaredLength < f.dataLength)
    n.push(
      `The header declares ${declared} of samples, but ${plural(f.dataLength, "byte follows", "bytes follow")}: ` +
        "players stop at the declared length and never play the rest.",
    );
  return n;
}

function drawWaveform(canvas, { low, high }) {
  const g = canvas.getContext("2d");
  const w = canvas.width;
  const h = canvas.height;
  g.fillStyle = "#f3f1ea";
  g.fillRect(0, 0, w, h);
  g.fillStyle = "#7a8088";
  g.fillRect(0, h / 2, w, 1);
  g.fillStyle = "#1f4e79";
  const y = (v) => h / 2 - (v / 32768) * (h / 2);
  const step = w / low.length;
  for (let c = 0; c < low.length; c++) {
    const top = y(high[c]);
    g.fillRect(c * step, top, Math.max(step, 1), Math.max(y(low[c]) - top, 1));
  }
}

// A waveform is drawn when its row comes into view.
const waveforms = new WeakMap(); // canvas -> waveform
const inView = new IntersectionObserver(
  (seen) => {
    for (const e of seen) {
      if (!e.isIntersecting) continue;
      inView.unobserve(e.target);
      drawWaveform(e.target, waveforms.get(e.target));
      e.target.dataset.drawn = "";
    }
  },
  { rootMargin: "400px 0px" },
);

function finish(m) {
  const row = rows.get(m.id);
  if (!row) return;
  counts.pending--;
  if (m.status === 0) counts.converted++;
  else counts.failed++;
  row.status = m.status;
  row.result = m;
  if (m.status === 0) {
    row.wave = m.wave;
    row.url = URL.createObjectURL(m.wave);
  }
  showResult(row);
  showStatus();
}

function showResult(row) {
  const m = row.result;
  const li = row.li;
  if (row.progress) row.progress.remove();
  li.dataset.ms = m.milliseconds.toFixed(1);
  if (m.status !== 0) {
    li.classList.add("failed");
    for (const part of row.arrow) part.remove(); // no WAVE file was made
    const message = element("p", { class: "message" });
    message.append(element("samp", {}, m.err.replace(/\n$/, "")));
    li.append(message);
    if (m.readError)
      li.append(
        element(
          "p",
          { class: "read-error" },
          `${row.name} can no longer be read as it was picked: it was removed or changed since. Pick it again.`,
        ),
      );
    li.classList.add("done");
    return;
  }
  const f = m.figures;
  const summary = element("p", { class: "summary" });
  summary.append(element("samp", {}, m.out.replace(/\n$/, "")));
  li.append(summary);

  const dl = element("dl", { class: "figures" });
  const figure = (term, value) => dl.append(element("dt", {}, term), element("dd", {}, value));
  figure("Duration", formatSeconds(seconds(f.declaredLength, f.bytesPerSample, f.rate)));
  if (f.dataLength !== f.declaredLength)
    figure("Duration of the data", formatSeconds(seconds(f.dataLength, f.bytesPerSample, f.rate)));
  figure("Sample rate", `${f.rate.toLocaleString("en")} Hz`);
  figure("Width", plural(f.width, "bit", "bits"));
  figure("Declared length", plural(f.declaredLength, "byte", "bytes"));
  figure("Data after the header", plural(f.dataLength, "byte", "bytes"));
  li.append(dl);

  const n = notes(f);
  if (n.length) {
    const ul = element("ul", { class: "notes", "aria-label": "How players take this file" });
    for (const text of n) ul.append(element("li", {}, text));
    li.append(ul);
  }

  const canvas = element("canvas", {
    width: "600",
    height: "80",
    role: "img",
    "aria-label": `Waveform of ${row.output}`,
  });
  waveforms.set(canvas, m.waveform);
  inView.observe(canvas);
  row.media = element("div", { class: "media" });
  const link = element("a", { href: row.url, download: baseName(row.output), class: "download" });
  link.append(`Download ${baseName(row.output)}`);
  link.append(element("span", { class: "size" }, ` (${plural(m.wave.size, "byte", "bytes")})`));
  row.media.append(playButton(row), link);
  li.append(canvas, row.media);
  li.classList.add("done");
}

// The play button stays, and keeps the focus; its player comes beside it.
function playButton(row) {
  const button = element("button", { type: "button", class: "play" }, `Play ${baseName(row.output)}`);
  button.addEventListener("click", () => {
    const audio = row.audio || makePlayer(row, button);
    audio.play().catch(() => {}); // a player that cannot start still shows why
  });
  return button;
}

// Makes the row's player, and takes the oldest player away when there are
// too many.
function makePlayer(row, button) {
  const audio = element("audio", {
    controls: "",
    preload: "metadata",
    src: row.url,
    "aria-label": `Play ${row.output}`,
  });
  button.after(audio);
  row.audio = audio;
  players.push(row);
  while (players.length > maxPlayers) dropPlayer(players.shift());
  return audio;
}

function dropPlayer(row) {
  if (!row.audio) return;
  row.audio.pause();
  row.audio.removeAttribute("src");
  row.audio.load(); // frees the browser's player now, not when collected
  row.audio.remove();
  row.audio = null;
}

worker.onmessage = (event) => {
  const m = event.data;
  if (m.type === "progress") {
    const row = rows.get(m.id);
    if (!row) return;
    row.done = m.done;
    showProgress(row);
  } else if (m.type === "done") {
    finish(m);
  }
};
worker.onerror = (event) => {
  statusLine.textContent = `The converter stopped: ${event.message}`;
};

for (const id of ["pick-files", "pick-folder"]) {
  const input = document.getElementById(id);
  input.addEventListener("change", () => {
    addFiles([...input.files].map((file) => ({ file, name: file.webkitRelativePath || file.name })));
    input.value = "";
  });
}

function notice(text) {
  notices.append(element("p", {}, text));
}

// A dropped file or folder through its handle, named by its path from the
// dropped item on.
async function handleFiles(handle, path, out) {
  if (handle.kind === "file") {
    out.push({ file: await handle.getFile(), name: path });
    return;
  }
  const children = [];
  for await (const child of handle.values()) children.push(child);
  await Promise.all(children.map((child) => handleFiles(child, `${path}/${child.name}`, out)));
}

// The same through the entries API.
async function entryFiles(entry, out) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    out.push({ file, name: entry.fullPath.replace(/^\//, "") });
    return;
  }
  const reader = entry.createReader();
  const children = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    children.push(...batch);
  }
  await Promise.all(children.map((child) => entryFiles(child, out)));
}

// Each dropped item is read the first way that works: its handle, which the
// browser gives even to a page opened from disk; its entry; or, for a plain
// file, the File itself. All three are taken during the drop event, as the
// browser allows.
async function readItem({ handle, entry, file }) {
  let problem = null;
  if (handle) {
    try {
      const h = await handle;
      if (h) {
        const out = [];
        await handleFiles(h, h.name, out);
        return { files: out };
      }
    } catch (e) {
      problem = e;
    }
  }
  if (entry) {
    try {
      const out = [];
      await entryFiles(entry, out);
      return { files: out };
    } catch (e) {
      problem = e;
    }
  }
  if (file && !(entry && entry.isDirectory)) return { files: [{ file, name: file.name }] };
  const name = (file && file.name) || (entry && entry.name) || "an item";
  return { files: [], problem: `${name} could not be read from the drop${problem ? `: ${problem.message}` : ""}.` };
}

const drop = document.getElementById("drop");
drop.addEventListener("dragover", (event) => {
  event.preventDefault();
  drop.classList.add("over");
});
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", async (event) => {
  event.preventDefault();
  drop.classList.remove("over");
  const items = [...event.dataTransfer.items].filter((i) => i.kind === "file");
  const taken = items.map((i) => ({
    handle: i.getAsFileSystemHandle ? i.getAsFileSystemHandle() : null,
    entry: i.webkitGetAsEntry ? i.webkitGetAsEntry() : null,
    file: i.getAsFile(),
  }));
  if (taken.length === 0) {
    for (const file of event.dataTransfer.files) taken.push({ handle: null, entry: null, file });
  }
  notices.replaceChildren();
  const read = await Promise.all(taken.map(readItem));
  for (const r of read) if (r.problem) notice(r.problem);
  addFiles(read.flatMap((r) => r.files));
});

// One .zip of every WAVE file, in the order of the rows; a later file of
// the same output name replaces an earlier one, as a later run does.
async function zipAll() {
  const waves = new Map();
  for (const row of rows.values()) if (row.status === 0) waves.set(row.output, row.wave);
  const parts = [];
  const zipped = new Promise((resolve, reject) => {
    const zip = new fflate.Zip((err, chunk, final) => {
      if (err) return reject(err);
      parts.push(new Blob([chunk]));
      if (final) resolve(new Blob(parts, { type: "application/zip" }));
    });
    (async () => {
      for (const [name, wave] of waves) {
        const entry = new fflate.ZipPassThrough(name);
        zip.add(entry);
        const reader = wave.stream().getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          entry.push(value);
        }
        entry.push(new Uint8Array(0), true);
      }
      zip.end();
    })().catch(reject);
  });
  return zipped;
}

downloadAll.addEventListener("click", async () => {
  if (zipping || downloadAll.disabled) return;
  zipping = true;
  showStatus();
  let failed = null;
  try {
    const zip = await zipAll();
    const url = URL.createObjectURL(zip);
    const a = element("a", { href: url, download: "quarnel-wave-files.zip" });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  } catch (e) {
    failed = e;
  }
  zipping = false;
  showStatus();
  if (failed) statusLine.textContent = `The .zip could not be made: ${failed}`;
});

clear.addEventListener("click", () => {
  for (const row of rows.values()) {
    dropPlayer(row);
    if (row.url) URL.revokeObjectURL(row.url);
  }
  players.length = 0;
  rows.clear();
  queued.length = 0;
  counts.pending = counts.converted = counts.failed = 0;
  rowsList.replaceChildren();
  notices.replaceChildren();
  showStatus();
  document.getElementById("pick-files").focus(); // Clear itself is disabled now
});
