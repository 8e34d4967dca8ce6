// velkris-engine commands run in the game's page in headless chromium, their
// output printed (bench/web_speed.sh times the search this way).
//   node tests/web/engine_in_page.mjs SITE_DIR 'COMMAND [; COMMAND ...]'
import { openSite, runEngine } from './site.mjs';

const [site, commands] = process.argv.slice(2);
if (!site || !commands) {
  console.error("usage: engine_in_page.mjs SITE_DIR 'COMMAND [; COMMAND ...]'");
  process.exit(2);
}
const { url, browser, close } = await openSite(site);
const page = await browser.newPage();
const { finished, out } = await runEngine(page, url, commands, 3600);
process.stdout.write(out);
await close();
process.exit(finished ? 0 : 1);
