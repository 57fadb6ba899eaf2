// The page's worker: runs the conversion core, compiled to WebAssembly, on
// one File at a time. The core asks for the next bytes of the file, read
// here synchronously 16 MiB at a time; each block of the WAVE file it
// writes becomes a Blob of its own, so that the WAVE file is a Blob of
// blocks and no copy of it stays in this worker's memory.
"use strict";

let core = null; // the module's exports
let job = null; // the conversion under way

const reader = new FileReaderSync();
// Each read of the File costs a trip to the browser, so they are few; memory
// stays one such piece and the core's block.
const readAhead = 16 << 20;
const utf8 = new TextEncoder();
const text = new TextDecoder();

// Where writes smaller than this wait to become one Blob.
const gather = new Uint8Array(64 << 10);

// Makes a Blob of the small writes gathered so far.
function flush() {
  if (job.held > 0) job.parts.push(new Blob([gather.subarray(0, job.held)]));
  job.held = 0;
}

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
          // Removed, or changed since it was picked: the browser no longer
          // reads it as it was.
          job.readError = e.name;
          return -1;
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
      // A Blob keeps a copy of its own, so the core's block is taken as it
      // stands; the header's small pieces, and small files, are gathered
      // first, since every Blob costs a trip to the browser.
      if (job.held + size > gather.length) flush();
      if (size >= gather.length) job.parts.push(new Blob([bytes(ptr, size)]));
      else {
        gather.set(bytes(ptr, size), job.held);
        job.held += size;
      }
      return 1;
    },
    print(stream, ptr, size) {
      job.printed[stream === 1 ? "out" : "err"] += text.decode(bytes(ptr, size));
    },
  },
};

// Puts `name` into the core's name buffer.
function setName(name) {
  const encoded = utf8.encode(name);
  bytes(core.quarnel_name_buffer(encoded.length), encoded.length).set(encoded);
}

function convert(id, file, name) {
  const started = performance.now();
  job = {
    id,
    file,
    position: 0,
    ahead: new Uint8Array(0),
    parts: [],
    held: 0,
    printed: { out: "", err: "" },
    readError: null,
  };
  setName(name);
  const status = core.quarnel_convert(file.size);
  const figures = {
    hasHeader: core.quarnel_header_complete() === 1,
    declaredLength: core.quarnel_declared_length(),
    rate: core.quarnel_rate(),
    width: core.quarnel_width(),
    bytesPerSample: core.quarnel_bytes_per_sample(),
    dataLength: core.quarnel_data_length(),
  };
  const columns = core.quarnel_waveform_columns();
  const low = new Int16Array(columns);
  const high = new Int16Array(columns);
  for (let c = 0; c < columns; c++) {
    low[c] = core.quarnel_waveform(c, 0);
    high[c] = core.quarnel_waveform(c, 1);
  }
  flush();
  const wave = new Blob(job.parts, { type: "audio/wav" });
  const { printed, readError } = job;
  job = null;
  postMessage({
    type: "done",
    id,
    status,
    out: printed.out,
    err: printed.err,
    readError,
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
