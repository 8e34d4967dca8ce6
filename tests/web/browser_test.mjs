// The game's page in a real browser (headless Debian chromium through
// puppeteer-core): the title, the set-up questions and a move against the
// computer, the screen's text and colours, a quit by F1 and Y and the game
// resumed after a reload, a tab closed in the middle of a game and resumed,
// the page answering F5, Esc and the clock while the computer searches, the
// engine's bench signature computed in the page, and the master search in the
// page giving the native engine's answers.
//
//   node tests/web/browser_test.mjs SITE_DIR    (make test-web)
//
// CHROMIUM names the browser (default /usr/bin/chromium), VELKRIS_ENGINE the
// native velkris-engine (default build/tools/velkris-engine). Prints the
// times it measured (page load to the title, the bench in the page).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { openSite, runEngine, serve, source } from './site.mjs';

const site = resolve(process.argv[2] || join(source, 'build-web/site'));
// The signature the engine's own test pins for the native build.
const pinned = /"bench: (\d+)\\n"/.exec(readFileSync(join(source, 'tests/ai/engine_tool_test.cpp'), 'utf8'))[1];

let failures = 0;
function check(ok, what) {
  if (ok) {
    console.log(`ok: ${what}`);
  } else {
    console.log(`FAILED: ${what}`);
    ++failures;
  }
}

const { url, browser, close } = await openSite(site);

// --- the page's screen -------------------------------------------------------------
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });
page.on('pageerror', (e) => {
  console.log(`page error: ${e.message}`);
  ++failures;
});

const screenLines = () => page.evaluate(() => [...document.querySelectorAll('#screen > div')].map((d) => d.textContent));
async function waitScreen(re, seconds = 20, what = String(re)) {
  try {
    await page.waitForFunction((source, flags) => {
      const text = [...document.querySelectorAll('#screen > div')].map((d) => d.textContent).join('\n');
      return new RegExp(source, flags).test(text);
    }, { timeout: seconds * 1000, polling: 50 }, re.source, re.flags);
    return true;
  } catch {
    console.log(`never shown: ${what}; the screen:\n${(await screenLines()).join('\n')}`);
    return false;
  }
}
// The colours a cell is drawn in, as the browser computed them.
const cellColours = (line, col) => page.evaluate((l, c) => {
  const span = document.querySelectorAll('#screen > div')[l - 1].children[c - 1];
  const s = getComputedStyle(span);
  return { fg: s.color, bg: s.backgroundColor };
}, line, col);
async function press(...keys) {
  for (const k of keys) {
    await page.keyboard.press(k);
    await pause(60);
  }
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
// A click on a cell of the screen (line and column from 1).
async function clickCell(line, col) {
  const box = await page.evaluate((l, c) => {
    const r = document.querySelectorAll('#screen > div')[l - 1].children[c - 1].getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, line, col);
  await page.mouse.click(box.x, box.y);
}
// clickText RE: a click on the first character of the text's first match.
async function clickText(re) {
  const lines = await screenLines();
  const l = lines.findIndex((text) => re.test(text));
  if (l < 0) return false;
  await clickCell(l + 1, lines[l].search(re) + 1);
  return true;
}
// answer RE KEY: waits for the question, then answers it a moment later, as a
// person would (a key typed before a question is asked may be dropped).
async function answer(re, key) {
  const shown = await waitScreen(re);
  check(shown, `the question ${re.source}`);
  if (shown) {
    await pause(200);
    await press(key);
  }
  return shown;
}
const FRESH_PROMPT = /YOUR MOVE\? *$/m;
// The squares of a 5 x 5 board with White at the bottom: row r (1 at the top)
// has its pieces on screen line 4 + 3r, column c at screen column 26 + 5c.
const boardLines = async () => {
  const lines = await screenLines();
  const rows = [];
  for (let r = 1; r <= 5; ++r) rows.push([1, 2, 3, 4, 5].map((c) => lines[3 + 3 * r][25 + 5 * c]).join(''));
  return rows.join('/');
};
const WHITE_PAWN = '\u263b';

async function typeMove(digits) {
  check(await waitScreen(FRESH_PROMPT), `a fresh prompt before ${digits}`);
  await pause(200);
  await press(...digits.split(''));
}

const storedFile = (name) => page.evaluate((n) => localStorage.getItem(`velkris:${n}`), name);

// --- a game against the computer, quit, reloaded, resumed ---------------------------
await page.goto(url);
check(await waitScreen(/VELKRIS: ZORP AND ZORPER/, 30), 'the title');
const titleAt = await page.evaluate(() => performance.now());
check(await waitScreen(/PRESS SPACE BAR TO BEGIN-/, 30), 'the title\'s prompt');
const promptAt = await page.evaluate(() => performance.now());
// The title is yellow on blue, in a blue margin.
const title = await cellColours(1, 1);
check(title.fg === 'rgb(255, 255, 85)' && title.bg === 'rgb(0, 0, 170)', `the title's colours (${title.fg} on ${title.bg})`);
const margin = await page.evaluate(() => getComputedStyle(document.getElementById('margin')).backgroundColor);
check(margin === 'rgb(0, 0, 170)', `the margin in the border colour (${margin})`);

// The questions answered by key, but castling by a click on the N of its
// question.
await answer(/PRESS SPACE BAR TO BEGIN-/, 'Space');
await answer(/ZORP \(1\) OR ZORPER \(2\) CHESS\?/, '1');
check(await waitScreen(/CASTLING PERMITTED \(Y\/N\)\?/), 'the castling question');
// A second tab does not start a second game on the same files.
const second = await browser.newPage();
await second.goto(url);
check(await second.waitForFunction(() => /open in another tab/.test(document.getElementById('status').textContent),
  { timeout: 10000 }).then(() => true, () => false), 'a second tab waits for the first');
check(await second.evaluate(() => typeof Module._main === 'undefined'), 'and has not started the game');
await second.close();
await pause(200);
await clickText(/N\)\?/);
// No castling: no castling side is asked, en passant comes next.
check(await waitScreen(/EN PASSANT ALLOWED|QUEEN SIDE/) && !/QUEEN SIDE/.test((await screenLines()).join('\n')),
  'a click on N answers NO');
await answer(/EN PASSANT ALLOWED \(1=NO, 2=YES\)\?/, '1');
await answer(/BOARD SIZE \(TYPE 1 FOR 5 X 5, 2 FOR 6 X 5\)\?/, '1');
await answer(/WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?/, '1');
await answer(/DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?/, '1');
const start = await boardLines();
// The panel's legends are keys for the mouse: F2 turns the sound off and on.
check(await waitScreen(FRESH_PROMPT), 'the first prompt');
await clickText(/F2=MUTE/);
check(await waitScreen(/F2=SOUND/), 'a click on F2\'s legend turns the sound off');
await clickText(/F2=SOUND/);
check(await waitScreen(/F2=MUTE/), 'and on again');
await typeMove('4131');
check(await waitScreen(/4,1->3,1/), 'the move announced');
// The computer answers, and it is White's turn again.
check(await waitScreen(FRESH_PROMPT, 30), 'the computer moved');
const lines = await screenLines();
check(/GAME: +1 +ROUND: +2 +MOVE: +3 +PLAYER: WHITE/.test(lines[0]), `the header after a round (${lines[0].trim()})`);
check(/F1=QUIT F2=MUTE/.test(lines[24]), 'the panel\'s legends');
const played = await boardLines();
check(played !== start, 'the board changed');
// The game's tones reach WebAudio once a key has let the page make sound.
const sound = await page.evaluate(() => ({ tones: Module.velkrisTonesPlayed() }));
check(sound.tones > 0, `the game's tones played (${sound.tones})`);

// Alt-Q stands in for F1: the quit question, answered N.
await page.keyboard.down('Alt');
await page.keyboard.press('KeyQ');
await page.keyboard.up('Alt');
await answer(/QUIT\?/, 'n');
check(await waitScreen(FRESH_PROMPT), 'Alt-Q asked to quit, N went on');
await press('F1');
await answer(/QUIT\?/, 'y');
check(await waitScreen(/Press any key\./, 20), 'the closing notice');
await press('Space');
await page.waitForFunction(() => /has ended/.test(document.getElementById('status').textContent), { timeout: 20000 })
  .then(() => check(true, 'the program ended'), () => check(false, 'the program ended'));
check(/^ *-?\d/.test((await storedFile('VELKRIS.TMP')) || ''), 'the saved game kept in the browser');
check((await storedFile('VELKRIS.SET')) !== null, 'the settings kept in the browser');

await page.reload();
check(await waitScreen(/PRESS SPACE BAR TO BEGIN-/, 30), 'the title after the reload');
await answer(/PRESS SPACE BAR TO BEGIN-/, 'Space');
await answer(/WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?/, '1');
await answer(/DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?/, '1');
check(await waitScreen(FRESH_PROMPT), 'the resumed game\'s prompt');
check(/GAME: +1 +ROUND: +2 +MOVE: +3/.test((await screenLines())[0]), 'the resumed game at its round and move');
check(await boardLines() === played, 'the resumed game\'s board');

// --- a tab closed in the middle of a game keeps it --------------------------------
// A pawn of White's that can step ahead, whatever the computer played.
const rows = (await boardLines()).split('/');
const c = [1, 2, 3, 4, 5].find((col) => rows[3][col - 1] === WHITE_PAWN && rows[2][col - 1] === ' ');
await typeMove(`4${c}3${c}`);
check(await waitScreen(new RegExp(`4,${c}->3,${c}`)), 'the second move announced');
check(await waitScreen(FRESH_PROMPT, 30), 'the computer moved again');
const before = await boardLines();
await page.reload();  // the page goes as when its tab is closed
check(await waitScreen(/PRESS SPACE BAR TO BEGIN-/, 30), 'the title after the tab went');
await answer(/PRESS SPACE BAR TO BEGIN-/, 'Space');
await answer(/WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?/, '1');
await answer(/DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?/, '1');
check(await waitScreen(FRESH_PROMPT), 'the game left by the tab resumed');
check(/ROUND: +3 +MOVE: +5/.test((await screenLines())[0]), 'at its round and move');
check(await boardLines() === before, 'with its board');

// --- the page while the computer searches -------------------------------------------
// The engine in the page writes a ZORPER 6 x 5 start (seed 7) as a saved game,
// which the game then resumes on one search thread: at level 8, White handed
// to the computer (F3) and Black to the keyboard (F4), a search of some
// twenty seconds from a known position on any machine, during which the
// keys and the clock still work.
const engine = (commands) => runEngine(page, url, commands);
const written = await engine('start zorper --rows 6 --seed 7 -o -');
const saved = written.out.split('\n').map((l) => l.replace(/\r$/, '')).filter((l) => l && !/^seconds: /.test(l));
check(written.finished && saved.length >= 23, `the engine wrote a saved game in the page (${saved.length} lines)`);
// (Leaving a page keeps its game in progress: the storage is set from
// another page of the site.)
await page.evaluate((text) => {
  localStorage.clear();
  localStorage.setItem('velkris:VELKRIS.TMP', text);
}, saved.map((l) => `${l}\r\n`).join(''));
await page.goto(`${url}?threads=1`);
await answer(/PRESS SPACE BAR TO BEGIN-/, 'Space');
await answer(/WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?/, '1');
await answer(/DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?/, '8');
check(await waitScreen(FRESH_PROMPT), 'the saved ZORPER game\'s prompt');
check((await screenLines()).slice(2, 21).some((l) => /(^| )[EWJADM]( |$)/.test(l)), 'ZORPER\'s kinds on the board');
await press('F4');
check(await waitScreen(/F4:BLACK=KBD/), 'Black handed to the keyboard');
await press('F3');
check(await waitScreen(/F3:WHITE=CMP/), 'White handed to the computer');
const evals = async () => Number((/EVALS: *(\d+)/.exec((await screenLines()).join('\n')) || [0, -1])[1]);
const clock = async () => (await screenLines())[24].slice(71, 79);
const searching = async () => !FRESH_PROMPT.test((await screenLines()).join('\n'));
check(await waitScreen(/EVALS: *\d{5,}/, 60), 'the search under way');
const clockBefore = await clock();
await pause(2200);
check((await clock()) !== clockBefore && (await searching()), 'the clock runs during the search');
await press('F5');
check(await waitScreen(/INSTRUCTIONS/, 10), 'F5 shows the instructions during the search');
await answer(/HIT SPACE BAR TO SCROLL, ESC TO EXIT/, 'Escape');
check(await waitScreen(/EVALS/, 10), 'Esc leaves the instructions');
const evalsThen = await evals();
await pause(500);
const evalsNow = await evals();
check(evalsNow > evalsThen && (await searching()), `the search goes on after the instructions (EVALS ${evalsThen}, then ${evalsNow})`);
// Esc plays the best move found so far, once there is one: Black's prompt comes.
check(await waitScreen(/BEST MOVE \(8\)/, 120), 'a best move found');
await pause(200);
await press('Escape');
// The computer may offer a draw with its move, which Black declines.
check(await waitScreen(/ACCEPT A DRAW \(Y\/N\)\?|YOUR MOVE\? *$/m, 20), 'Esc ends the search');
if (/ACCEPT A DRAW/.test((await screenLines()).join('\n'))) await answer(/ACCEPT A DRAW \(Y\/N\)\?/, 'n');
check(await waitScreen(FRESH_PROMPT, 20), 'the computer\'s move played');
check(/PLAYER: BLACK/.test((await screenLines())[0]), 'Black to move');

// --- the bench in the page ------------------------------------------------------------
const { finished: done, out } = await engine('bench');
const signature = (/bench: (\d+)/.exec(out) || [])[1];
check(done && signature === pinned, `the bench signature in the page (${signature}, native ${pinned})`);

// --- the master search in the page ------------------------------------------------------
// To a fixed depth on one thread the master search's answer is the same every
// time: in the page, from two of the bench's positions (ZORPER's own kinds on
// the 6 x 5 board, and ZORP's start), it must be the native engine's to the
// last position searched.
const masterSearches = ['zorper-6x5-middle', 'zorp-5x5'].map(
  (p) => [`/${p}.tmp`, '--master', '--depth', '16', '--threads', '1']);
const answers = (text) => text.split('\n').filter((l) => /^(move|score|depth|nodes|pv):/.test(l)).join('\n');
const inPage = await engine(['bench --write-positions /tmp']
  .concat(masterSearches.map((a) => `analyse --position /tmp${a.join(' ')}`)).join(';'));
let native = '';
const nativeEngine = process.env.VELKRIS_ENGINE || join(source, 'build/tools/velkris-engine');
const positions = mkdtempSync(join(tmpdir(), 'velkris-positions-'));
try {
  execFileSync(nativeEngine, ['bench', '--write-positions', positions]);
  for (const [file, ...rest] of masterSearches)
    native += execFileSync(nativeEngine, ['analyse', '--position', positions + file, ...rest], { encoding: 'utf8' });
} catch (e) {
  console.log(`the native engine (${nativeEngine}): ${e.message}`);
}
rmSync(positions, { recursive: true, force: true });
const pageMaster = answers(inPage.out);
check(inPage.finished && (pageMaster.match(/^nodes: \d+$/gm) || []).length === 2 && pageMaster === answers(native),
  `the master search in the page as native (${pageMaster.replace(/\n/g, ', ')})`);
// A monochrome start (the letter M): the title grey on black, the margin black.
await page.goto(`${url}?args=m`);
check(await waitScreen(/PRESS SPACE BAR TO BEGIN-/, 30), 'the monochrome title');
const mono = await cellColours(1, 1);
const monoMargin = await page.evaluate(() => getComputedStyle(document.getElementById('margin')).backgroundColor);
check(mono.fg === 'rgb(170, 170, 170)' && mono.bg === 'rgb(0, 0, 0)' && monoMargin === 'rgb(0, 0, 0)',
  `the monochrome title's colours (${mono.fg} on ${mono.bg}, margin ${monoMargin})`);

// On a host that sends no isolation headers, the page isolates itself with
// its service worker and the game starts all the same.
const plain = await serve(site, true);
await page.goto(plain.url);
check(await waitScreen(/PRESS SPACE BAR TO BEGIN-/, 30), 'the title from a host without the headers');
check(await page.evaluate(() => self.crossOriginIsolated && !!navigator.serviceWorker.controller),
  'the page isolated by its service worker');
plain.server.kill();

console.log(`page load to the title: ${titleAt.toFixed(0)} ms, to its prompt: ${promptAt.toFixed(0)} ms`);
console.log(`bench in the page: ${(/seconds: ([\d.]+)/.exec(out) || [])[1]} s`);

await close();
console.log(failures === 0 ? 'browser test: all passed' : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
