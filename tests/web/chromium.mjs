// Headless Chromium for the page's tests: the one on PATH, or CHROMIUM.
import {execFileSync} from 'node:child_process';
import puppeteer from 'puppeteer-core';

export const chromium = process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();

// A browser with its profile in `profile`, sound allowed without a click. `env` is added to its
// environment; `audible` lets it play sound (Puppeteer mutes a headless browser otherwise).
export function launch(profile, {env = {}, audible = false, protocolTimeout} = {}) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--autoplay-policy=no-user-gesture-required',
                // A tab that the test does not look at is still "visible".
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  // Chromium will not start as root without it; it turns the sandbox off, so only then.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: profile,
                           env: {...process.env, ...env}, protocolTimeout,
                           ignoreDefaultArgs: audible ? ['--mute-audio'] : []});
}
