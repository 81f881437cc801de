// The web page's figures, each beside a baseline measured in the same run:
//   - the bytes the calculator page transfers on a first visit, everything included, gzip -9;
//   - its first paint with content, and its first load to a page that computes (focus in Edit1,
//     the module running), each against a bare page with the same nineteen controls and texts
//     and no script, interleaved;
//   - one compute click to the result in Edit4, against a page script that computes the same
//     rate in doubles.
//   node bench.mjs [--brief]
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, siteDir, startServer } from './site.mjs';

const brief = process.argv.includes('--brief');
const loads = brief ? 2 : 15;
const clicks = brief ? 20 : 400;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// The bare form: the same controls at the same places, with the page's style sheet.
function barePage() {
  const dir = mkdtempSync(path.join(tmpdir(), 'bare-form-'));
  copyFileSync(path.join(siteDir, 'calculator.css'), path.join(dir, 'calculator.css'));
  const at = (l, t, w, h) => `style="left:${l}px;top:${t}px;width:${w}px;height:${h}px"`;
  const labels = [
    [48, 8, 33, 13, '胜赔'], [104, 8, 33, 13, '平赔'], [168, 8, 35, 15, '负赔'],
    [40, 56, 49, 15, '赔付率'], [40, 88, 49, 17, '新赔付'], [40, 112, 33, 13, '胜赔'],
    [104, 112, 33, 13, '平赔'], [168, 112, 35, 15, '负赔'], [8, 160, 241, 17, '先输入第一栏的胜平负计算赔付再转换'],
  ].map(([l, t, w, h, text], i) => `<div id="Label${i + 1}" class="label" ${at(l, t, w, h)}>${text}</div>`);
  const edit = (n, l, t, w, value = '', disabled = false) =>
    `<input id="Edit${n}" class="edit" ${at(l, t, w, 21)} value="${value}"${disabled ? ' disabled' : ''}${n === 1 ? ' autofocus' : ''}>`;
  const button = (n, l, t, text) => `<button id="Button${n}" class="button" ${at(l, t, 49, 22)}>${text}</button>`;
  const html = `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>赔付率工具-ByQuorvel</title>
<link rel="stylesheet" href="calculator.css"></head><body><main id="app">
<div id="Form1" class="form" style="left:0;top:0;width:259px;height:199px;background:#f0f0f0;font-size:11px">
${labels.join('\n')}
${edit(1, 40, 24, 46)}${edit(2, 96, 24, 46)}${edit(3, 160, 24, 46)}${edit(4, 88, 56, 57, '', true)}
${button(1, 160, 56, '计算')}${edit(5, 88, 88, 57, '0.895')}${button(2, 160, 88, '转换')}
${edit(6, 40, 128, 46, '', true)}${edit(7, 96, 128, 46, '', true)}${edit(8, 160, 128, 46, '', true)}
</div></main></body></html>`;
  writeFileSync(path.join(dir, 'index.html'), html);
  return dir;
}

// Milliseconds from the start of navigation to the first paint with content, and to the first
// frame at which the page could compute, found the same way in both pages: a check at every
// animation frame from the start.
async function firstLoad(browser, url, ready) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript((test) => {
    const isReady = new Function(`return (${test})()`);
    const check = (time) => {
      if (isReady()) window.readyFrame = time;
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  }, ready.toString());
  await page.goto(url, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.readyFrame !== undefined && performance.getEntriesByName('first-contentful-paint').length > 0);
  const times = await page.evaluate(() => ({
    paint: performance.getEntriesByName('first-contentful-paint')[0].startTime,
    ready: window.readyFrame,
  }));
  await context.close();
  return times;
}

const browser = await launchBrowser();
const site = await startServer();
const bareDir = barePage();
const bare = await startServer(bareDir);
try {
  // Transfer: every response of a first visit, service worker's cache filling included.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    const bodies = new Map();
    context.on('response', async (response) => {
      try {
        bodies.set(response.url(), (await response.body()).length ? gzipSync(await response.body(), { level: 9 }).length : 0);
      } catch {
        // a redirect or an aborted request carries no body
      }
    });
    await page.goto(site.url);
    await page.waitForSelector('html[data-state=ready]');
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(500);
    const page_bytes = [...bodies].filter(([url]) => !/market/.test(url)).reduce((sum, [, n]) => sum + n, 0);
    const all = [...bodies.values()].reduce((a, b) => a + b, 0);
    console.log(`web calculator page transfer: ${(page_bytes / 1024).toFixed(1)} KB compressed ` +
      `(${bodies.size} responses; with the market page cached too ${(all / 1024).toFixed(1)} KB; goal 200 KB)`);
    await context.close();
  }

  // First load, interleaved with the bare form.
  const ours = [];
  const baseline = [];
  for (let i = 0; i < loads; ++i) {
    ours.push(await firstLoad(browser, site.url, () =>
      document.documentElement.dataset.state === 'ready' && document.activeElement?.id === 'Edit1'));
    baseline.push(await firstLoad(browser, bare.url, () =>
      document.readyState === 'complete' && document.activeElement?.id === 'Edit1'));
  }
  const figure = (key) => [median(ours.map((t) => t[key])), median(baseline.map((t) => t[key]))];
  const [pa, pb] = figure('paint');
  console.log(`web first paint: ratio ${(pa / pb).toFixed(2)} (ours ${pa.toFixed(1)} ms, bare form ${pb.toFixed(1)} ms; goal 1.2)`);
  const [a, b] = figure('ready');
  console.log(`web first load: ratio ${(a / b).toFixed(2)} (ours ${a.toFixed(1)} ms, bare form ${b.toFixed(1)} ms; goal 1.5)`);

  // One compute click, against the same rate in doubles from a page script.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForSelector('html[data-state=ready]');
    const [click, doubles] = await page.evaluate((n) => {
      const $ = (id) => document.getElementById(id);
      $('Edit1').value = '2.10';
      $('Edit2').value = '3.20';
      $('Edit3').value = '3.40';
      const times = [];
      for (let i = 0; i < n; ++i) {
        $('Edit4').value = '';
        const t = performance.now();
        $('Button1').click();
        times.push(performance.now() - t);
        if ($('Edit4').value !== '0.9235') throw new Error(`Edit4 shows ${$('Edit4').value}`);
      }
      const plain = [];
      const out = document.createElement('input');
      for (let i = 0; i < n; ++i) {
        const t = performance.now();
        const [w, d, l] = ['Edit1', 'Edit2', 'Edit3'].map((id) => parseFloat($(id).value));
        out.value = (1 / (1 / w + 1 / d + 1 / l)).toFixed(4);
        plain.push(performance.now() - t);
      }
      const med = (v) => v.sort((x, y) => x - y)[Math.floor(v.length / 2)];
      const total = (v) => v.reduce((x, y) => x + y, 0) / v.length;
      return [Math.max(med(times), total(times)), Math.max(med(plain), total(plain))];
    }, clicks);
    console.log(`web compute click: ratio ${(click / Math.max(doubles, 1e-3)).toFixed(1)} (ours ${click.toFixed(3)} ms, ` +
      `the same in doubles ${doubles.toFixed(3)} ms; goal 5 ms)`);
    await context.close();
  }
} finally {
  site.close();
  bare.close();
  await browser.close();
  rmSync(bareDir, { recursive: true, force: true });
}
