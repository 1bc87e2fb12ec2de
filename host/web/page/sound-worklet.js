// The page's sound output: plays the blocks the presentation's worker queues (one array of
// floats a channel, ready to play: this thread only copies), and reports which frame of the
// stream it is playing at which frame of the context's clock, so that the worker can tell which
// one is heard now. Missing blocks play as silence without moving the stream on; every render
// quantum that had to be filled so, once the stream began, is counted and the count reported.
// While the presentation is paused it fades out in a few milliseconds and holds the stream
// where it is, playing silence; released, it fades back in from there. The blocks come as
// mixed, and it plays them at the viewer's loudness (mute, volume), which the worker tells it:
// a new loudness is heard at once, however much is queued. Played blocks go back to the worker
// with the reports to be filled again: a new buffer for every block piles up memory that this
// thread's collector may free in one long pause, heard as a gap on a busy machine. A stream
// begins at the context's frame its first block names, to the frame (silence until then), so
// that the worker knows when its first frame is heard; a block that comes later begins at once.
// The worker and the worklet talk through a port of their own, which the page hands over first.
const kFadeSeconds = 0.005;  // short enough to feel immediate, long enough not to click
const kReportFrames = 1024;

class VilkusetOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.generation = 0;
    this.queue = [];
    this.spent = [];     // blocks played or dropped, to go back to the worker
    this.offset = 0;     // frames of queue[0] already played
    this.consumed = 0;   // stream frames played so far
    this.begun = false;  // the stream's first block came
    this.startAt = 0;    // the context's frame the stream begins at, if not yet passed
    this.underruns = 0;  // render quanta starved since the worklet began, in every stream
    this.sinceReport = 0;
    this.peak = 0;       // the loudest sample since the last report
    this.held = false;
    this.holdSerial = 0;
    this.gain = 1;       // 0 while held, 1 while playing, in between while fading
    this.step = 1 / (kFadeSeconds * sampleRate);
    this.loudness = 1;   // what the viewer asked for, 0..1
    this.level = 1;      // what is played at now, fading towards it
    this.quantumPeak = 0;
    this.worker = null;  // the port to the presentation's worker
    this.port.onmessage = (event) => {
      this.worker = event.data.port;
      this.worker.onmessage = (e) => this.take(e.data);
    };
  }

  take(m) {
    if ('loudness' in m) {
      this.loudness = m.loudness;
      return;
    }
    if ('hold' in m) {
      this.held = m.hold;
      this.holdSerial = m.serial;
      this.sinceReport = Infinity;  // told at once
      return;
    }
    if (m.generation !== this.generation) {
      // A new stream: the old one's blocks are dropped.
      this.generation = m.generation;
      this.spent.push(...this.queue);
      this.queue = [];
      this.offset = 0;
      this.consumed = 0;
      this.begun = false;
      this.sinceReport = 0;
      this.startAt = 0;
    }
    if (m.left) {
      if (!this.begun && m.startAt) this.startAt = m.startAt;
      this.queue.push(m);
      this.begun = true;
    }
  }

  // Copies up to `frames` frames of the queue into the outputs from `at`; gives how many.
  copy(left, right, at, frames) {
    const block = this.queue[0];
    const n = Math.min(frames, block.left.length - this.offset);
    left.set(block.left.subarray(this.offset, this.offset + n), at);
    right.set(block.right.subarray(this.offset, this.offset + n), at);
    this.quantumPeak = Math.max(this.quantumPeak, block.peak);
    this.advance(n);
    return n;
  }

  // One frame at a time while fading in or out; gives how many until held (gain 0).
  fade(left, right, at, frames, target) {
    const block = this.queue[0];
    let i = 0;
    for (; i < frames && this.offset + i < block.left.length; i++) {
      if (this.gain === 0 && target === 0) break;
      this.gain = target > this.gain ? Math.min(1, this.gain + this.step) :
                                       Math.max(0, this.gain - this.step);
      left[at + i] = block.left[this.offset + i] * this.gain;
      right[at + i] = block.right[this.offset + i] * this.gain;
    }
    this.quantumPeak = Math.max(this.quantumPeak, block.peak * this.gain);
    this.advance(i);
    return i;
  }

  advance(n) {
    this.offset += n;
    if (this.offset === this.queue[0].left.length) {
      this.spent.push(this.queue.shift());
      this.offset = 0;
    }
  }

  // Scales the quantum's first `frames` frames to the loudness, fading over a few milliseconds;
  // gives the highest level they were played at.
  applyLoudness(left, right, frames) {
    const before = this.level;
    if (this.level === this.loudness && this.level === 1) return 1;
    for (let i = 0; i < frames; i++) {
      if (this.level !== this.loudness) {
        this.level = this.loudness > this.level ? Math.min(this.loudness, this.level + this.step) :
                                                  Math.max(this.loudness, this.level - this.step);
      }
      left[i] *= this.level;
      right[i] *= this.level;
    }
    return Math.max(before, this.level);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || new Float32Array(left.length);
    const frames = left.length;
    // Frames of silence before the stream's start, in this quantum.
    const wait =
        this.consumed === 0 ? Math.min(frames, Math.max(0, this.startAt - currentFrame)) : 0;
    let contextFrame = currentFrame;
    const streamFrame = this.consumed;
    const target = this.held ? 0 : 1;
    let starved = false;
    let i = wait;
    while (i < frames) {
      if (this.gain === 0 && target === 0) break;  // held: the stream waits
      if (this.queue.length === 0) {
        starved = this.begun;
        break;
      }
      const n = this.gain === 1 && target === 1 ? this.copy(left, right, i, frames - i) :
                                                  this.fade(left, right, i, frames - i, target);
      if (n === 0) break;
      i += n;
    }
    left.fill(0, i);
    right.fill(0, i);
    left.fill(0, 0, wait);
    right.fill(0, 0, wait);
    this.peak = Math.max(this.peak, this.quantumPeak * this.applyLoudness(left, right, i));
    this.quantumPeak = 0;
    if (this.consumed === 0 && i > wait) {
      this.sinceReport = Infinity;  // its start: told at once, with where it began
      contextFrame += wait;
    }
    this.consumed += i - wait;
    if (starved) this.underruns += 1;
    this.sinceReport += frames;
    if (this.worker && (this.sinceReport >= kReportFrames || starved)) {
      this.sinceReport = 0;
      // `held`: the stream does not move on with the context's clock from this block on.
      const spent = this.spent.map((block) => ({left: block.left, right: block.right}));
      const buffers = spent.flatMap((block) => [block.left.buffer, block.right.buffer]);
      this.spent = [];
      this.worker.postMessage({generation: this.generation, contextFrame, streamFrame,
                               consumed: this.consumed, starved, underruns: this.underruns,
                               peak: this.peak, held: this.held, holdSerial: this.holdSerial,
                               spent}, buffers);
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor('vilkuset-output', VilkusetOutput);
