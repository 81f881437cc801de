// What every browser test shares: the built site on a local server, and Debian's Chromium
// driven by Playwright. The site folder comes from PAYOUT_SITE (default: build-web/site), the
// browser from PAYOUT_CHROMIUM, else the chromium on PATH.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const siteDir = path.resolve(process.env.PAYOUT_SITE ?? path.join(here, '../../build-web/site'));

export function findChromium() {
  if (process.env.PAYOUT_CHROMIUM) return process.env.PAYOUT_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium or set PAYOUT_CHROMIUM');
}

// Python's http.server on a port of its own choosing; resolves once it has said which.
export async function startServer(dir = siteDir) {
  if (!existsSync(path.join(dir, 'index.html'))) throw new Error(`no site at ${dir}: build it first`);
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    const onData = (chunk) => {
      seen += chunk;
      const match = /port (\d+)/.exec(seen);
      if (match) resolve(Number(match[1]));
    };
    server.stdout.on('data', onData);
    server.stderr.on('data', onData);
    server.on('exit', (code) => reject(new Error(`http.server ended with ${code}: ${seen}`)));
  });
  return { url: `http://127.0.0.1:${port}/`, close: () => server.kill() };
}

// The flags keep a browser on a closed network from calling out at every start.
export async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// A server and a browser for one test file; close() ends both.
export async function openSite() {
  const server = await startServer();
  const browser = await launchBrowser();
  return {
    url: server.url,
    browser,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// A page of `site` whose module has built the window, with the page's uncaught errors in
// `page.errors`; `options` as for browser.newContext.
export async function openCalculator(site, options = {}) {
  const context = await site.browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url);
  await page.waitForSelector('html[data-state=ready]');
  page.errors = errors;
  return page;
}

// The layout shifts of a whole load of `url`, `heldBack` (a module's .wasm) delayed as a slow
// network would, so that the frames before it comes are painted; read two frames after `ready`.
export async function layoutShiftOfLoad(browser, url, options, heldBack, ready) {
  const context = await browser.newContext(options);
  await context.addInitScript(() => {
    window.layoutShift = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
    }).observe({ type: 'layout-shift', buffered: true });
  });
  const page = await context.newPage();
  await page.route(`**/${heldBack}`, async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 400));
    await route.continue();
  });
  await page.goto(url);
  await page.waitForSelector(ready);
  const shift = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(window.layoutShift)))));
  await context.close();
  return shift;
}
