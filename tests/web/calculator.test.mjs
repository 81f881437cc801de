// The calculator page in headless Chromium, driven with real key events and taps: the window's
// first showing, its mouse, its commands, what the page adds to the refusals and the error box,
// a comma language, a phone's keyboard and screen, and the page without a network. The keys,
// the focus and the error boxes that every home shares run in scenarios.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { layoutShiftOfLoad, openCalculator as openPageOf, openSite, siteDir } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const screenshots = path.join(siteDir, '..', 'screenshots');

let site;
before(async () => {
  site = await openSite();
});
after(async () => {
  await site?.close();
});

const openCalculator = (options) => openPageOf(site, options);

const texts = (page) =>
  page.evaluate(() => [1, 2, 3, 4, 5, 6, 7, 8].map((i) => document.getElementById(`Edit${i}`).value));
const focused = (page) => page.evaluate(() => document.activeElement?.id ?? null);
// Focus that moves on an event the page handles after the key (a dialog's close, say).
const focusComesTo = (page, id) =>
  page.waitForFunction((want) => document.activeElement?.id === want, id, { timeout: 5000 });
const selection = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    return [e.selectionStart, e.selectionEnd, e.value.length];
  });

// Texts put in as a script or a paste would, past the key filter.
async function setTexts(page, values) {
  await page.evaluate((v) => {
    for (const [id, text] of Object.entries(v)) document.getElementById(id).value = text;
  }, values);
}

describe('first showing', () => {
  test('title, the nineteen controls, the disabled boxes and the first focus', async () => {
    const page = await openCalculator();
    assert.equal(await page.title(), '赔付率工具-ByQuorvel');
    const controls = await page.evaluate(() =>
      [...document.getElementById('Form1').children].map((e) => [e.id, e.tagName, e.textContent || e.value, e.readOnly === true && e.getAttribute('aria-disabled') === 'true']),
    );
    assert.deepEqual(controls, [
      ['Label1', 'DIV', '胜赔', false],
      ['Label2', 'DIV', '平赔', false],
      ['Label3', 'DIV', '负赔', false],
      ['Label4', 'DIV', '赔付率', false],
      ['Label5', 'DIV', '新赔付', false],
      ['Label6', 'DIV', '胜赔', false],
      ['Label7', 'DIV', '平赔', false],
      ['Label8', 'DIV', '负赔', false],
      ['Label9', 'DIV', '先输入第一栏的胜平负计算赔付再转换', false],
      ['Edit1', 'INPUT', '', false],
      ['Edit2', 'INPUT', '', false],
      ['Edit3', 'INPUT', '', false],
      ['Edit4', 'INPUT', '', true],
      ['Button1', 'BUTTON', '计算', false],
      ['Edit5', 'INPUT', '0.895', false],
      ['Button2', 'BUTTON', '转换', false],
      ['Edit6', 'INPUT', '', true],
      ['Edit7', 'INPUT', '', true],
      ['Edit8', 'INPUT', '', true],
    ]);
    assert.equal(await focused(page), 'Edit1');
    // At the browser's 96 CSS pixels per inch the panel is the client area as stored.
    const panel = await page.evaluate(() => {
      const r = document.getElementById('Form1').getBoundingClientRect();
      return [r.width, r.height, Math.round(r.left), innerWidth];
    });
    assert.deepEqual(panel.slice(0, 2), [259, 199]);
    assert.equal(panel[2], Math.trunc((panel[3] - 259) / 2));
    assert.deepEqual(await page.evaluate(() => [Form1.inert, Form1.hasAttribute('aria-busy'), FormStatus.textContent]), [false, false, '']);
    assert.deepEqual(page.errors, []);
    mkdirSync(screenshots, { recursive: true });
    await page.screenshot({ path: path.join(screenshots, 'calculator.png') });
    await page.context().close();
  });
});

describe('loading', () => {
  test('the controls are in the page as it arrives, inert and marked as loading', async () => {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    // The module never comes: whatever shows is the page's own HTML.
    await page.route('**/payout-rate.js', (route) => route.abort());
    await page.goto(site.url);
    const state = await page.evaluate(() => ({
      ids: [...Form1.children].map((e) => e.id).join(' '),
      texts: [Label9.textContent, Button1.textContent, Edit5.value],
      size: [Form1.getBoundingClientRect().width, Form1.getBoundingClientRect().height],
      inert: Form1.inert,
      busy: Form1.getAttribute('aria-busy'),
      status: FormStatus.textContent,
    }));
    assert.deepEqual(state, {
      ids: 'Label1 Label2 Label3 Label4 Label5 Label6 Label7 Label8 Label9 Edit1 Edit2 Edit3 Edit4 Button1 Edit5 Button2 Edit6 Edit7 Edit8',
      texts: ['先输入第一栏的胜平负计算赔付再转换', '计算', '0.895'],
      size: [259, 199],
      inert: true,
      busy: 'true',
      status: state.status,
    });
    assert.match(state.status, /^正在载入/);
    // Nothing can be typed before the module is there to filter it.
    await page.mouse.click(...(await page.evaluate(() => {
      const r = Edit1.getBoundingClientRect();
      return [r.left + 5, r.top + 5];
    })));
    await page.keyboard.type('2x');
    assert.equal(await page.evaluate(() => Edit1.value), '');
    await context.close();
  });

  // The page places the controls it arrives with about where the module will put them.
  for (const [name, options] of [
    ['desktop', {}],
    ['phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
    ['tablet', { viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
  ]) {
    test(`nothing jumps when the module comes (${name})`, async () => {
      const shift = await layoutShiftOfLoad(site.browser, site.url, options, 'payout-rate.wasm', 'html[data-state=ready]');
      assert.ok(shift <= 0.05, `layout shift ${shift}`);
    });
  }
});

describe('screens', () => {
  // Where each control, the panel, its status line and the links are, against the viewport.
  const geometry = (page) =>
    page.evaluate(() => {
      const controls = [...Form1.children];
      const box = (e) => e.getBoundingClientRect();
      const links = box(document.querySelector('.links'));
      const status = box(FormStatus);
      const outside = [...controls, Form1, FormStatus, document.querySelector('.links')]
        .filter((e) => {
          const r = box(e);
          return r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5;
        })
        .map((e) => e.id || e.className);
      return {
        font: Math.min(...controls.map((e) => parseFloat(getComputedStyle(e).fontSize))),
        heights: Object.fromEntries(controls.filter((e) => e.tagName !== 'DIV').map((e) => [e.id, box(e).height])),
        outside,
        overlap: status.bottom > links.top + 0.5 || box(Form1).bottom > status.top,
        proportion: box(Form1).width / box(Form1).height,
        scroll: [document.documentElement.scrollWidth - innerWidth, document.documentElement.scrollHeight - innerHeight],
      };
    });

  test('at 1.5 screen pixels a CSS pixel the layout is scaled by its text height, not stretched', async () => {
    const page = await openCalculator({ deviceScaleFactor: 1.5 });
    const [width, height, font] = await page.evaluate(() => {
      const r = document.getElementById('Form1').getBoundingClientRect();
      return [r.width * devicePixelRatio, r.height * devicePixelRatio, parseFloat(getComputedStyle(document.getElementById('Form1')).fontSize) * devicePixelRatio];
    });
    // The font keeps its size in points: 11 pixels at 96 dpi, 17 at 144; the layout follows the
    // height of "0" in that font, each coordinate rounded on its own.
    assert.equal(Math.round(font), 17);
    assert.ok(width > 259 * 1.2 && width < 259 * 1.8, `width ${width}`);
    assert.ok(Math.abs(width / height - 259 / 199) < 0.02, `${width} x ${height}`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  // Touch screens of every shape: the window fills the room it has, its text readable and its
  // controls big enough for a finger, all of it on the screen.
  const touchScreens = [
    ['tablet', { width: 768, height: 1024 }],
    ['landscape phone', { width: 844, height: 390 }],
  ];
  for (const [name, viewport] of touchScreens) {
    test(`${name} ${viewport.width}x${viewport.height} at ratio 3: text 16px and up, controls 24px and up, all on screen`, async () => {
      const page = await openCalculator({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      const shape = await geometry(page);
      assert.ok(shape.font >= 16, `font ${shape.font}px`);
      for (const [id, height] of Object.entries(shape.heights)) assert.ok(height >= 24, `${id} ${height}px high`);
      assert.deepEqual([shape.outside, shape.overlap, shape.scroll], [[], false, [0, 0]]);
      assert.ok(Math.abs(shape.proportion - 259 / 199) < 0.03, `proportion ${shape.proportion}`);
      // A tap and the keyboard still work.
      await page.tap('#Edit1');
      await page.keyboard.insertText('2.10');
      await setTexts(page, { Edit2: '3.20', Edit3: '3.40' });
      await page.tap('#Button1');
      assert.equal((await texts(page))[3], '0.9235');
      assert.deepEqual(page.errors, []);
      await page.screenshot({ path: path.join(screenshots, `calculator-${name.replace(' ', '-')}.png`) });
      await page.context().close();
    });
  }

  test('a 1920x1080 desktop at ratio 2: no control shallower than at ratio 1, all on screen', async () => {
    const viewport = { width: 1920, height: 1080 };
    const at1 = await openCalculator({ viewport });
    const base = await geometry(at1);
    await at1.context().close();
    const page = await openCalculator({ viewport, deviceScaleFactor: 2 });
    const shape = await geometry(page);
    for (const [id, height] of Object.entries(shape.heights))
      assert.ok(height >= base.heights[id] - 0.01, `${id}: ${height}px at ratio 2, ${base.heights[id]}px at 1`);
    assert.deepEqual([shape.outside, shape.overlap], [[], false]);
    await page.screenshot({ path: path.join(screenshots, 'calculator-desktop-2x.png') });
    await page.context().close();
  });
});

describe('keyboard', () => {
  test('a mouse click selects nothing; a click on a label or the panel keeps the focus', async () => {
    const page = await openCalculator();
    await page.click('#Edit5');
    const [start, end] = await selection(page);
    assert.equal(start, end);
    await page.click('#Label9');
    await page.mouse.click(...(await page.evaluate(() => {
      const r = document.getElementById('Form1').getBoundingClientRect();
      return [r.left + 3, r.top + 3];
    })));
    assert.equal(await focused(page), 'Edit5');
  });
});

describe('results and refusals', () => {
  test('a result can be selected and copied, but not typed into nor reached by Tab', async () => {
    const page = await openCalculator();
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
    await setTexts(page, { Edit1: '2.10', Edit2: '3.20', Edit3: '3.40' });
    await page.click('#Button1');
    // Real clicks; Playwright itself would wait for an aria-disabled box to be enabled.
    await page.click('#Edit4', { clickCount: 3, force: true });
    assert.deepEqual(await selection(page), [0, 6, 6]);
    await page.keyboard.press('Control+C');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '0.9235');
    await page.keyboard.type('7');
    await page.keyboard.press('Backspace');
    assert.equal((await texts(page))[3], '0.9235');
    // Tab goes on from it to the next control of the cycle.
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'Button1');
  });

  // Which box a refusal marks and what it says: tests/scenarios/window.json.
  test('a refused compute marks its box until the next edit', async () => {
    const page = await openCalculator();
    await setTexts(page, { Edit1: '2.1', Edit2: '3.2', Edit3: '0' });
    await page.focus('#Button1');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#Edit3[aria-invalid=true]');
    // The reason goes to the status line; the hint below the boxes stays.
    assert.equal(await page.evaluate(() => Label9.textContent), '先输入第一栏的胜平负计算赔付再转换');
    await page.focus('#Edit3');
    await page.evaluate(() => Edit3.select());
    await page.keyboard.type('3.4');
    await page.waitForFunction(() => !document.querySelector('[aria-invalid]') && FormStatus.textContent === '');
    await page.click('#Button1');
    assert.equal((await texts(page))[3], '0.9235');
    assert.deepEqual(page.errors, []);
  });
});

describe('commands', () => {
  // Rows of the core's own tables: the three odds and the rate they give; eight box texts
  // before convert and the three odds it writes.
  const rates = [
    [['2.10', '3.20', '3.40'], '0.9235'],
    [['1.60', '3.15', '3.80'], '0.8295'],
    [['1.85', '3.45', '3.80'], '0.9144'],
  ];
  const conversions = [
    [['2.10', '3.20', '3.40', '0.9235', '0.895'], ['2.035', '3.101', '3.295']],
    [['1.80', '3.50', '3.40', '0.8808', '0.895'], ['1.829', '3.556', '3.455']],
    [['1.35', '2', '3', '0.9000', '0.895'], ['1.343', '1.989', '2.983']],
    [['2', '3', '4', '0.9', '0'], ['0.000', '0.000', '0.000']],
    [['0', '3', '4', '0.9', '0.895'], ['0.000', '2.983', '3.978']],
  ];
  const boxesOf = (list) => Object.fromEntries(list.map((t, i) => [`Edit${i + 1}`, t]));

  test('the core tables through the page', async () => {
    const page = await openCalculator();
    for (const [odds, rate] of rates) {
      await setTexts(page, boxesOf([...odds, 'old', '0.895', 'a', 'b', 'c']));
      await page.click('#Button1');
      assert.deepEqual(await texts(page), [...odds, rate, '0.895', 'a', 'b', 'c'], odds.join(' '));
    }
    for (const [before, odds] of conversions) {
      await setTexts(page, boxesOf([...before, 'x', 'y', 'z']));
      await page.click('#Button2');
      assert.deepEqual(await texts(page), [...before, ...odds], before.join(' '));
    }
  });

  test('the same digits as payoutcalc for random markets', async () => {
    const calc = process.env.PAYOUT_CALC ?? path.join(here, '../../build/src/cli/payoutcalc');
    if (!existsSync(calc)) {
      assert.fail(`no payoutcalc at ${calc}: build it, or set PAYOUT_CALC`);
    }
    const page = await openCalculator();
    let seed = 20261217;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const odds = () => (1.01 + random() * 12).toFixed(1 + Math.floor(random() * 3));
    for (let i = 0; i < 60; ++i) {
      const market = [odds(), odds(), odds()];
      const [rate, converted] = execFileSync(calc, ['quote', ...market]).toString().trim().split('\n');
      await setTexts(page, { Edit1: market[0], Edit2: market[1], Edit3: market[2] });
      await page.click('#Button1');
      await page.click('#Button2');
      const shown = await texts(page);
      assert.deepEqual([shown[3], shown.slice(5).join(' ')], [rate, converted], market.join(' '));
    }
  });

  test('the focus and the selection come back to a box after the error', async () => {
    const page = await openCalculator();
    await setTexts(page, { Edit1: '2', Edit2: '3', Edit3: '4', Edit4: '0.9', Edit5: '0.8x' });
    await page.focus('#Edit5');
    await page.evaluate(() => document.getElementById('Edit5').setSelectionRange(1, 3));
    // Alt+B would be an accelerator; the button is pressed with the mouse, which keeps the
    // focus off it only on buttons that refuse it, so the click comes from a script here.
    await page.evaluate(() => document.getElementById('Button2').click());
    await page.waitForSelector('#ErrorBox[open]');
    assert.equal(await page.textContent('#ErrorBoxText'), "'0.8x' is not a valid floating point value.");
    await page.screenshot({ path: path.join(screenshots, 'calculator-error.png') });
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ErrorBox:not([open])', { state: 'attached' });
    await focusComesTo(page, 'Edit5');
    assert.deepEqual(await selection(page), [1, 3, 4]);
  });
});

describe('languages', () => {
  test('under a comma the comma that a typed point becomes ends a refusal\'s mark', async () => {
    const page = await openCalculator({ locale: 'de-DE' });
    assert.equal((await texts(page))[4], '0,895');
    // The comma that a typed point becomes is an edit like any other: it ends a refusal's mark.
    await setTexts(page, { Edit1: '2' });
    await page.click('#Button1');
    await page.waitForSelector('#Edit2[aria-invalid=true]');
    await page.focus('#Edit1');
    await page.evaluate(() => Edit1.setSelectionRange(1, 1));
    await page.keyboard.type('.');
    await page.waitForFunction(() => Edit1.value === '2,' && !document.querySelector('[aria-invalid]') && FormStatus.textContent === '');
  });
});

describe('phone', () => {
  const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

  test('fills the width without scrolling sideways, text of 16px and up, taps and typing', async () => {
    const page = await openCalculator(phone);
    const layout = await page.evaluate(() => {
      const panel = document.getElementById('Form1').getBoundingClientRect();
      const sizes = [...document.querySelectorAll('#Form1 > *')].map((e) => parseFloat(getComputedStyle(e).fontSize));
      return {
        scroll: document.documentElement.scrollWidth - innerWidth,
        width: Math.round(panel.width),
        font: Math.min(...sizes),
        inputmode: [1, 2, 3].map((i) => document.getElementById(`Edit${i}`).inputMode),
      };
    });
    assert.deepEqual(layout, { scroll: 0, width: 390, font: layout.font, inputmode: ['decimal', 'decimal', 'decimal'] });
    assert.ok(layout.font >= 16, `font ${layout.font}px`);
    // A phone's keyboard sends text as input events, with no key codes.
    await page.tap('#Edit1');
    await page.keyboard.insertText('2.1a0');
    await page.tap('#Edit2');
    await page.keyboard.insertText('3.2.0');
    await page.tap('#Edit3');
    await page.keyboard.insertText('3');
    await page.keyboard.insertText('.');
    await page.keyboard.insertText('4');
    await page.keyboard.insertText('-');
    await page.keyboard.press('Enter');
    assert.equal(await focused(page), 'Button1');
    await page.tap('#Button1');
    await page.tap('#Button2');
    assert.deepEqual(await texts(page), ['2.10', '3.20', '3.4', '0.9235', '0.895', '2.035', '3.101', '3.295']);
    await page.screenshot({ path: path.join(screenshots, 'calculator-phone.png') });
    await page.context().close();
  });
});

describe('offline', () => {
  test('after the first visit the page opens and computes without a network', async () => {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForSelector('html[data-state=ready]');
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
      return registration.active.state;
    });
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector('html[data-state=ready]');
    await setTexts(page, { Edit1: '2.10', Edit2: '3.20', Edit3: '3.40' });
    await page.click('#Button1');
    assert.equal((await texts(page))[3], '0.9235');
    // The market page is cached too.
    const market = await page.goto(`${site.url}market.html?odds=Home=2.10,Draw=3.20,Away=3.40`);
    assert.equal(market.status(), 200);
    await context.close();
  });
});
