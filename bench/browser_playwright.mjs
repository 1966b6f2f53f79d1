// The peer of the browser bench: Playwright (playwright-core) fills the same form with the same
// rows through the same Chromium binary and reports its time per field (also per field of the
// form), its own bare evaluate round trip and its start to the first evaluate. It runs windowed
// on the bench's X display, then once more headless for reference: in a window Playwright's
// actionability checks wait for animation frames, which a headless browser hands out at once.
//
// node browser_playwright.mjs <folder holding node_modules> <job.json>
// The job names the browser, the page, the fields (CSS selector and how to fill) and the rows.
// Prints one JSON line: {"windowed": {...}, "headless": {...}}.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const [modules, jobFile] = process.argv.slice(2);
const job = JSON.parse(readFileSync(jobFile, 'utf8'));
// The package lives in the bench's build folder, not beside this script.
const require = createRequire(path.join(modules, 'bench.js'));
const { chromium } = require('playwright-core');

async function fillField(page, field, value) {
  switch (field.kind) {
    case 'select':
      await page.selectOption(field.selector, { label: value });
      break;
    case 'check':
      await page.setChecked(field.selector, value !== '');
      break;
    default:
      await page.fill(field.selector, value);
  }
}

async function measure(headless) {
  const started = performance.now();
  const browser = await chromium.launch({ executablePath: job.browser, headless });
  try {
    const page = await browser.newPage();
    await page.evaluate('1');
    const launchMs = performance.now() - started;

    await page.goto(job.url);
    for (let i = 0; i < job.warmUp; ++i) {
      await page.evaluate('1');
    }
    const evaluateStart = performance.now();
    for (let i = 0; i < job.evaluations; ++i) {
      await page.evaluate('1');
    }
    const evaluateMs = (performance.now() - evaluateStart) / job.evaluations;

    const byField = job.fields.map(() => 0);
    const fillStart = performance.now();
    for (const row of job.rows) {
      for (let f = 0; f < job.fields.length; ++f) {
        const t = performance.now();
        await fillField(page, job.fields[f], row[f]);
        byField[f] += performance.now() - t;
      }
    }
    const fields = job.rows.length * job.fields.length;
    const fieldMs = (performance.now() - fillStart) / fields;

    const values = await page.evaluate((selectors) => selectors.map((s) => {
      const el = document.querySelector(s);
      if (!el) return null;
      if (el.type === 'checkbox') return el.checked ? 'checked' : '';
      if (el.tagName === 'SELECT') return el.options[el.selectedIndex].text;
      return el.value;
    }), job.fields.map((f) => f.selector));
    return {
      launchMs, evaluateMs, fieldMs, fields, values,
      byField: byField.map((ms) => ms / job.rows.length),
    };
  } finally {
    await browser.close();
  }
}

const windowed = await measure(false);
const headless = await measure(true);
console.log(JSON.stringify({ windowed, headless }));
