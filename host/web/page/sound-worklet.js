// The page's sound output: plays the stereo 16-bit blocks the presentation's worker queues, and
// reports which frame of the stream it is playing at which frame of the context's clock, so that
// the worker can tell which one is heard now. Missing blocks play as silence without moving the
// stream on. The worker and the worklet talk through a port of their own, which the page hands
// over first.
class VilkusetOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.generation = 0;
    this.queue = [];
    this.offset = 0;     // frames of queue[0] already played
    this.consumed = 0;   // stream frames played so far
    this.sinceReport = 0;
    this.peak = 0;       // the loudest sample since the last report
    this.worker = null;  // the port to the presentation's worker
    this.port.onmessage = (event) => {
      this.worker = event.data.port;
      this.worker.onmessage = (e) => this.take(e.data);
    };
  }

  take(m) {
    if (m.generation !== this.generation) {
      // A new stream: the old one's blocks are dropped.
      this.generation = m.generation;
      this.queue = [];
      this.offset = 0;
      this.consumed = 0;
      this.sinceReport = 0;
    }
    if (m.samples) this.queue.push(m.samples);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const frames = left.length;
    const contextFrame = currentFrame;
    const streamFrame = this.consumed;
    let i = 0;
    while (i < frames && this.queue.length > 0) {
      const block = this.queue[0];
      const blockFrames = block.length >> 1;
      const n = Math.min(frames - i, blockFrames - this.offset);
      let peak = this.peak;
      for (let k = 0; k < n; k++) {
        const s = 2 * (this.offset + k);
        const l = block[s], r = block[s + 1];
        left[i + k] = l / 32768;
        right[i + k] = r / 32768;
        peak = Math.max(peak, l < 0 ? -l : l, r < 0 ? -r : r);
      }
      this.peak = peak;
      i += n;
      this.offset += n;
      if (this.offset === blockFrames) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    const starved = i < frames;
    left.fill(0, i);
    right.fill(0, i);
    this.consumed += i;
    this.sinceReport += frames;
    if (this.worker && (this.sinceReport >= 1024 || starved)) {
      this.sinceReport = 0;
      this.worker.postMessage({generation: this.generation, contextFrame, streamFrame,
                             consumed: this.consumed, starved, peak: this.peak / 32768});
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor('vilkuset-output', VilkusetOutput);
