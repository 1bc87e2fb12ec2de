// The presentation's files as the page fetches them: the page's head asked for them with its
// first bytes (preload), and these fetches take those answers, so that nothing waits for another
// round trip. Each failure names the file and says why (the server's status, or the type it sent
// a script as, or no answer); and the loading is watched: when nothing has come for a few
// seconds, the page is told, so that it can say so and offer to try again, and told again when
// bytes come after all.
'use strict';

const kNoAnswerMs = 6000;
// What browsers take as JavaScript (a script sent as another type they refuse to run).
const kScriptType = /^\s*(text|application)\/(x-)?(javascript|ecmascript)\s*(;|$)/i;

// `stalled(names)`: nothing came for kNoAnswerMs while waiting for `names`; `stalled(null)`:
// something came after all.
function makeLoading(stalled) {
  const waiting = new Set();
  let lastAnswer = performance.now();
  let quiet = false;
  let timer = 0;

  function answered() {
    lastAnswer = performance.now();
    if (quiet) {
      quiet = false;
      stalled(null);
    }
  }
  function watch() {
    if (waiting.size === 0) {
      clearInterval(timer);
      timer = 0;
    } else if (!quiet && performance.now() - lastAnswer >= kNoAnswerMs) {
      quiet = true;
      stalled([...waiting]);
    }
  }
  function wait(name) {
    if (waiting.size === 0) lastAnswer = performance.now();
    waiting.add(name);
    if (!timer) timer = setInterval(watch, 250);
  }
  function arrived(name) {
    waiting.delete(name);
    answered();
  }

  // The bytes of `name`; a script's only when the server sends it as JavaScript.
  async function take(name, {script = false} = {}) {
    const address = new URL(name, location.href).href;
    wait(name);
    try {
      let response;
      try {
        response = await fetch(address);
      } catch (error) {
        throw new Error(`cannot load ${address}: ${error.message || error}: no server answered`);
      }
      answered();
      const why = responseProblem(response, script);
      if (why) throw new Error(`cannot load ${address}: ${why}`);
      // Piece by piece: bytes coming on a slow link are an answer too.
      const reader = response.body.getReader();
      const pieces = [];
      for (let read = await reader.read(); !read.done; read = await reader.read()) {
        pieces.push(read.value);
        answered();
      }
      return new Blob(pieces).arrayBuffer();
    } finally {
      arrived(name);
    }
  }

  return {take};
}

// Why a response cannot be used, or '' when it can.
function responseProblem(response, script) {
  if (!response.ok) return `the server answered ${response.status} ${response.statusText}`.trim();
  const type = response.headers.get('Content-Type') || '';
  if (script && !kScriptType.test(type)) {
    return `the server sent it as ${type || 'no type'}, not as JavaScript ` +
           '(a script must come as text/javascript)';
  }
  return '';
}
