// The site served on this machine and a headless Debian chromium on it, for
// the browser test and the speed check: serve.mjs on a free port, a fresh
// browser profile, and velkris-engine commands run in the page.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const source = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// serve SITE [PLAIN]: plain, without the isolation headers.
export function serve(site, plain = false) {
  return new Promise((done, failed) => {
    const words = [join(source, 'web/serve.mjs')].concat(plain ? ['--plain'] : [], [resolve(site), '0']);
    const server = spawn(process.execPath, words, { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', (text) => {
      const m = /at (http:\/\/\S+)/.exec(text);
      if (m) done({ server, url: m[1] });
    });
    server.on('exit', (code) => failed(new Error(`the server ended (${code})`)));
  });
}

// CHROMIUM names the browser (default /usr/bin/chromium). Returns the site's
// address, the browser, and close(), which ends both and removes the profile.
export async function openSite(site) {
  const profile = mkdtempSync(join(tmpdir(), 'velkris-browser-'));
  const { server, url } = await serve(site);
  // The sandbox cannot start as root (CI runs as root); anyone else keeps it.
  // A container's small /dev/shm would make the browser's pages crash.
  const args = ['--disable-dev-shm-usage'].concat(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
  });
  return {
    url,
    browser,
    close: async () => {
      await browser.close();
      server.kill();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Runs velkris-engine commands (";" between two) in the page (?engine=...),
// each followed there by "seconds: S"; returns whether all finished within
// `seconds` and what they printed.
export async function runEngine(page, url, commands, seconds = 300) {
  await page.goto(`${url}?engine=${encodeURIComponent(commands)}`);
  const count = commands.split(';').length;
  const finished = await page.waitForFunction(
    (n) => (document.getElementById('engine').textContent.match(/^seconds: /gm) || []).length >= n,
    { timeout: seconds * 1000, polling: 200 }, count).then(() => true, () => false);
  return { finished, out: await page.evaluate(() => document.getElementById('engine').textContent) };
}
