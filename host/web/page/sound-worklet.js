// The page's sound output: plays the stereo 16-bit blocks the presentation's worker queues, and
// reports which frame of the stream it is playing at which frame of the context's clock, so that
// the worker can tell which one is heard now. Missing blocks play as silence without moving the
// stream on. While the presentation is paused it fades out in a few milliseconds and holds the
// stream where it is, playing silence; released, it fades back in from there. The worker and
// the worklet talk through a port of their own, which the page hands over first.
const kFadeSeconds = 0.005;  // short enough to feel immediate, long enough not to click

class VilkusetOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.generation = 0;
    this.queue = [];
    this.offset = 0;     // frames of queue[0] already played
    this.consumed = 0;   // stream frames played so far
    this.sinceReport = 0;
    this.peak = 0;       // the loudest sample since the last report
    this.held = false;
    this.holdSerial = 0;
    this.gain = 1;       // 0 while held, 1 while playing, in between while fading
    this.step = 1 / (kFadeSeconds * sampleRate);
    this.worker = null;  // the port to the presentation's worker
    this.port.onmessage = (event) => {
      this.worker = event.data.port;
      this.worker.onmessage = (e) => this.take(e.data);
    };
  }

  take(m) {
    if ('hold' in m) {
      this.held = m.hold;
      this.holdSerial = m.serial;
      this.sinceReport = Infinity;  // told at once
      return;
    }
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
    const target = this.held ? 0 : 1;
    let peak = this.peak;
    let starved = false;
    let i = 0;
    for (; i < frames; i++) {
      if (this.gain === 0 && target === 0) break;  // held: the stream waits
      if (this.queue.length === 0) {
        starved = true;
        break;
      }
      if (this.gain !== target) {
        this.gain = target > this.gain ? Math.min(1, this.gain + this.step) :
                                         Math.max(0, this.gain - this.step);
      }
      const block = this.queue[0];
      const s = 2 * this.offset;
      const l = block[s] * this.gain, r = block[s + 1] * this.gain;
      left[i] = l / 32768;
      right[i] = r / 32768;
      peak = Math.max(peak, l < 0 ? -l : l, r < 0 ? -r : r);
      this.offset += 1;
      if (this.offset === block.length >> 1) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    this.peak = peak;
    left.fill(0, i);
    right.fill(0, i);
    this.consumed += i;
    this.sinceReport += frames;
    if (this.worker && (this.sinceReport >= 1024 || starved)) {
      this.sinceReport = 0;
      // `held`: the stream does not move on with the context's clock from this block on.
      this.worker.postMessage({generation: this.generation, contextFrame, streamFrame,
                               consumed: this.consumed, starved, peak: this.peak / 32768,
                               held: this.held, holdSerial: this.holdSerial});
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor('vilkuset-output', VilkusetOutput);
