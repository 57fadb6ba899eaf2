// The page's worker: runs the conversion core, compiled to WebAssembly, on
// one File at a time. The core asks for the next bytes of the file, read
// here synchronously a few MiB at a time; the blocks of the WAVE file it
// writes become Blobs of a few MiB each, so that the WAVE file is a Blob of
// blocks and no copy of it stays in this worker's memory.
"use strict";

let core = null; // the module's exports
let job = null; // the conversion under way

const reader = new FileReaderSync();
// The File is read, and the WAVE file kept, in pieces of this size: each
// read and each Blob costs a trip to the browser, so they are few, and
// memory stays the output's own Blobs and two such pieces.
const readAhead = 4 << 20;
const utf8 = new TextEncoder();
const text = new TextDecoder();

function bytes(ptr, size) {
  return new Uint8Array(core.memory.buffer, ptr, size);
}

const imports = {
  quarnel: {
    read(ptr, size) {
      if (job.ahead.length === 0) {
        const end = Math.min(job.file.size, job.position + readAhead);
        if (end <= job.position) return 0;
        try {
          job.ahead = new Uint8Array(reader.readAsArrayBuffer(job.file.slice(job.position, end)));
        } catch (e) {
          return -1; // the file went away, or the browser could not read it
        }
        job.position = end;
        postMessage({ type: "progress", id: job.id, done: job.position, total: job.file.size });
      }
      const n = Math.min(size, job.ahead.length);
      bytes(ptr, n).set(job.ahead.subarray(0, n));
      job.ahead = job.ahead.subarray(n);
      return n;
    },
    write(ptr, size) {
      if (job.held + size > job.pending.length) flush();
      if (size > job.pending.length) job.parts.push(new Blob([bytes(ptr, size).slice()]));
      else {
        job.pending.set(bytes(ptr, size), job.held);
        job.held += size;
      }
      return 1;
    },
    print(stream, ptr, size) {
      job.printed[stream === 1 ? "out" : "err"] += text.decode(bytes(ptr, size));
    },
  },
};

// Makes a Blob of the WAVE bytes held so far.
function flush() {
  if (job.held > 0) job.parts.push(new Blob([job.pending.slice(0, job.held)]));
  job.held = 0;
}

// Puts `name` into the core's name buffer.
function setName(name) {
  const encoded = utf8.encode(name);
  bytes(core.quarnel_name_buffer(encoded.length), encoded.length).set(encoded);
}

const figureNames = ["hasHeader", "declaredLength", "rate", "width", "bytesPerSample", "dataLength", "dataLengthHigh"];

function convert(id, file, name) {
  const started = performance.now();
  job = { id, file, position: 0, ahead: new Uint8Array(0), parts: [], pending: new Uint8Array(readAhead), held: 0, printed: { out: "", err: "" } };
  setName(name);
  const status = core.quarnel_convert(file.size);
  const figures = {};
  figureNames.forEach((key, i) => (figures[key] = core.quarnel_figure(i)));
  figures.dataLength += figures.dataLengthHigh * 2 ** 32;
  delete figures.dataLengthHigh;
  const columns = core.quarnel_waveform_columns();
  const low = new Int16Array(columns);
  const high = new Int16Array(columns);
  for (let c = 0; c < columns; c++) {
    low[c] = core.quarnel_waveform(c, 0);
    high[c] = core.quarnel_waveform(c, 1);
  }
  flush();
  const wave = new Blob(job.parts, { type: "audio/wav" });
  const printed = job.printed;
  job = null;
  postMessage({
    type: "done",
    id,
    status,
    out: printed.out,
    err: printed.err,
    figures,
    waveform: { low, high },
    wave,
    milliseconds: performance.now() - started,
  });
}

let ready = null; // the module, once compiled

onmessage = async (event) => {
  const m = event.data;
  if (m.type === "start") {
    ready = WebAssembly.instantiate(m.wasm, imports).then(({ instance }) => {
      core = instance.exports;
      core._initialize();
    });
  } else if (m.type === "convert") {
    await ready; // the files picked while it compiles wait for it, in order
    convert(m.id, m.file, m.name);
  }
};
