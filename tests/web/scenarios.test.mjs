// The window's shared scenarios (tests/scenarios/window.json, named by PAYOUT_SCENARIOS) on the
// calculator page in headless Chromium: real key events, every expectation awaited until it
// holds or a time-out says what the page showed instead. One page for each language serves
// every row, each from the start texts and focus.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openCalculator, openSite } from './site.mjs';

const HOME = 'web';
const TITLE = '赔付率工具-ByQuorvel';

if (!process.env.PAYOUT_SCENARIOS) throw new Error('PAYOUT_SCENARIOS must name tests/scenarios/window.json');
const { start, scenarios } = JSON.parse(readFileSync(process.env.PAYOUT_SCENARIOS, 'utf8'));

let site;
const pages = new Map();
before(async () => {
  site = await openSite();
});
after(async () => {
  for (const page of pages.values()) await page.context().close();
  await site?.close();
});

// What the expectations look at, read in one go.
const stateOf = (page) =>
  page.evaluate(() => {
    const focus = document.activeElement;
    return {
      focus: focus?.id || null,
      texts: Object.fromEntries([1, 2, 3, 4, 5, 6, 7, 8].map((i) => [`Edit${i}`, document.getElementById(`Edit${i}`).value])),
      selection: focus?.tagName === 'INPUT' ? [focus.selectionStart, focus.selectionEnd] : null,
      error: document.querySelector('#ErrorBox[open] #ErrorBoxText')?.textContent ?? null,
      marked: [...document.querySelectorAll('[aria-invalid=true]')].map((e) => e.id),
      status: FormStatus.textContent,
    };
  });

// What of `expect` the state misses, or null.
function missing(expect, state, snapshot) {
  for (const [what, want] of Object.entries(expect)) {
    const miss = {
      focus: () => state.focus !== want && `focus on ${state.focus}`,
      texts: () => Object.entries(want).map(([box, text]) => state.texts[box] !== text && `${box} holds '${state.texts[box]}'`).find(Boolean),
      selection: () => JSON.stringify(state.selection) !== JSON.stringify(want) && `selection ${JSON.stringify(state.selection)}`,
      unchanged: () => JSON.stringify(state.texts) !== JSON.stringify(snapshot) && `boxes ${JSON.stringify(state.texts)}`,
      no_error: () => state.error !== null && `error box '${state.error}'`,
      marked: () => JSON.stringify(state.marked) !== JSON.stringify([want]) && `marked ${JSON.stringify(state.marked)}`,
      status: () => state.status !== want && `status '${state.status}'`,
    }[what];
    if (!miss) throw new Error(`unknown expectation ${what}`);
    const found = miss();
    if (found) return found;
  }
  return null;
}

async function expectState(page, expect, snapshot) {
  const deadline = Date.now() + 5000;
  for (;;) {
    const found = missing(expect, await stateOf(page), snapshot);
    if (!found) return;
    if (Date.now() > deadline) assert.fail(found);
    await page.waitForTimeout(20);
  }
}

// The error box: its text by the full-stop rule, the title as caption, the focus on OK; nothing
// behind it takes a click; Enter closes it.
async function closeErrorBox(page, text) {
  await page.waitForSelector('#ErrorBox[open]');
  await page.waitForFunction(() => document.activeElement?.id === 'ErrorBoxOK', null, { timeout: 5000 });
  const box = await page.evaluate(() => {
    const b = document.getElementById('ErrorBox');
    return [b.getAttribute('role'), b.querySelector('#ErrorBoxCaption').textContent, b.querySelector('#ErrorBoxText').textContent];
  });
  assert.deepEqual(box, ['alertdialog', TITLE, text]);
  for (const selector of ['#Edit5', '#ErrorBoxText']) {
    const r = await page.evaluate((s) => document.querySelector(s).getBoundingClientRect().toJSON(), selector);
    await page.mouse.click(r.left + 4, r.top + 4);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'ErrorBoxOK', `after a click on ${selector}`);
  }
  await page.keyboard.press('Enter');
  await page.waitForSelector('#ErrorBox:not([open])', { state: 'attached' });
}

const setTexts = (page, texts) =>
  page.evaluate((v) => {
    for (const [id, text] of Object.entries(v)) document.getElementById(id).value = text;
  }, texts);

// The page for the row's separator, with the texts it started with and the start focus.
async function pageFor(row) {
  const comma = row.separator === ',';
  if (!pages.has(comma)) {
    const page = await openCalculator(site, comma ? { locale: 'de-DE' } : {});
    // The texts the page starts with, in its language.
    page.start = (await stateOf(page)).texts;
    pages.set(comma, page);
  }
  const page = pages.get(comma);
  assert.equal((await stateOf(page)).error, null, 'an error box is open before the row');
  await setTexts(page, page.start);
  await page.focus(`#${start.focus}`);
  page.errors.length = 0;
  return page;
}

async function run(row) {
  const page = await pageFor(row);
  let snapshot = (await stateOf(page)).texts;
  for (const [number, step] of row.steps.entries()) {
    if (step.only && !step.only.includes(HOME)) continue;
    const where = `step ${number + 1} ${JSON.stringify(step)}`;
    for (const [action, value] of Object.entries(step)) {
      if (action === 'only' || action === 'note') continue;
      try {
        if (action === 'expect') await expectState(page, value, snapshot);
        else if (action === 'set') {
          await setTexts(page, value);
          snapshot = (await stateOf(page)).texts;
        } else if (action === 'focus') await page.focus(`#${value}`);
        else if (action === 'press') await page.keyboard.press(value);
        else if (action === 'type') await page.keyboard.type(value);
        else if (action === 'error') await closeErrorBox(page, value);
        else throw new Error(`unknown step ${action}`);
      } catch (error) {
        error.message = `${where}: ${error.message}`;
        throw error;
      }
    }
  }
  assert.deepEqual(page.errors, []);
}

describe('shared scenarios', () => {
  for (const row of scenarios) {
    const skip = row.skip?.[HOME];
    test(`${row.group}: ${row.name}`, skip ? { skip } : {}, () => run(row));
  }
});
