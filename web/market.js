// The market workbench: the form and the URL query hold the options of payoutcalc reprice,
// the WebAssembly module (payout-market.js) reads them and writes every cell of the tables, and
// this script only places those texts and draws the chart of the fair probabilities.
'use strict';

(() => {
  const FIELDS = ['odds', 'target', 'method', 'round', 'mode', 'winners', 'in', 'out', 'decimals', 'scale'];
  // What the market's tables depend on; the repricing depends on these and its own fields.
  const MARKET_FIELDS = ['odds', 'winners', 'in', 'out', 'decimals'];
  // payoutcalc's defaults, and an example market for a visitor who comes without one.
  const DEFAULTS = {
    odds: 'Home=2.10,Draw=3.20,Away=3.40',
    target: '0.95',
    method: 'multiplicative',
    round: 'none',
    mode: 'nearest',
    winners: '1',
    in: 'decimal',
    out: 'decimal',
    decimals: '3',
    scale: 'linear',
  };
  // Always in the link, so that it says what it shows; the rest only where not the default.
  const ALWAYS = new Set(['odds', 'target']);
  const METHODS = ['multiplicative', 'additive', 'power', 'shin', 'odds-ratio', 'standard-error'];
  const FORMATS = ['decimal', 'fractional', 'american', 'hongkong', 'malay', 'indonesian'];
  const CHOICES = {
    method: METHODS.map((m) => [m, m]),
    round: [['none', 'none'], ['2', '2 decimals'], ['3', '3 decimals'], ['ladder', 'ladder']],
    mode: [['nearest', 'nearest'], ['down', 'down'], ['target', 'target']],
    in: FORMATS.map((f) => [f, f]),
    out: FORMATS.map((f) => [f, f]),
  };
  // Okabe–Ito: told apart with the common colour-vision deficiencies too.
  const COLOURS = ['#0072b2', '#e69f00', '#009e73', '#cc79a7', '#56b4e9', '#d55e00'];
  const SVG = 'http://www.w3.org/2000/svg';
  // The most decimals the page offers: more than the odds' own digits can say.
  const MOST_DECIMALS = 12;
  const list = (values) => values.join(', ');
  // An option's error in the page's words with what it allows, Chinese first; the module's own
  // texts name payoutcalc's flags.
  const OPTION_MESSAGES = {
    winners: () => '胜出数须为 1 以上、小于结果数的整数 · Winners: a whole number from 1 to one less than the outcomes',
    decimals: () => `小数位 0–${MOST_DECIMALS} · Decimals: a whole number from 0 to ${MOST_DECIMALS}`,
    in: () => `输入格式须为其中之一 · Odds in: one of ${list(FORMATS)}`,
    out: () => `输出格式须为其中之一 · Odds out: one of ${list(FORMATS)}`,
    method: () => `方法须为其中之一 · Method: one of ${list(METHODS)}`,
    round: () => '取整须为其中之一 · Grid: one of none, 2, 3, ladder',
    mode: () => '取整方式须为其中之一 · Mode: one of nearest, down, target',
  };
  // The field's name before a message of the module's that says what is wrong with its value.
  const FIELD_NAMES = { odds: '赔率', target: '目标赔付率', winners: '胜出数', method: '方法', round: '取整' };

  const $ = (id) => document.getElementById(id);
  let module = null;
  let last = null;
  const measure = document.createElement('canvas').getContext('2d');

  function el(tag, attrs = {}, ...children) {
    const node = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
    for (const c of children) node.append(c);
    return node;
  }

  function svg(tag, attrs = {}, text) {
    const node = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, String(v));
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function fillChoices() {
    for (const [field, choices] of Object.entries(CHOICES)) {
      const select = $(field);
      for (const [value, text] of choices) select.append(el('option', { value }, text));
    }
  }

  // A value the select does not offer (from a hand-made link) is shown as it came, so that its
  // error message has something to stand beside.
  function setField(field, value) {
    const control = $(field);
    if (control.tagName === 'SELECT' && ![...control.options].some((o) => o.value === value)) {
      control.append(el('option', { value, 'data-foreign': '' }, value));
    }
    control.value = value;
  }

  function readQuery() {
    const params = new URLSearchParams(window.location.search);
    for (const field of FIELDS) setField(field, params.has(field) ? params.get(field) : DEFAULTS[field]);
  }

  function values() {
    const query = {};
    for (const field of FIELDS) query[field] = $(field).value;
    return query;
  }

  // Commas, '=' and '/' stay readable in the link; '+' (American odds) and '&' are escaped.
  function encode(text) {
    return encodeURIComponent(text).replace(/%2C/g, ',').replace(/%3D/g, '=').replace(/%2F/g, '/');
  }

  function writeQuery(query) {
    const parts = FIELDS.filter((f) => ALWAYS.has(f) || query[f] !== DEFAULTS[f]).map(
      (f) => `${f}=${encode(query[f])}`,
    );
    const url = `${window.location.pathname}?${parts.join('&')}${window.location.hash}`;
    window.history.replaceState(null, '', url);
  }

  function pageMessage(field, message) {
    if (message.startsWith('bad value for --') && OPTION_MESSAGES[field]) return OPTION_MESSAGES[field]();
    return FIELD_NAMES[field] ? `${FIELD_NAMES[field]}有误 · ${message}` : message;
  }

  // What the page refuses before the module sees it: more decimals than it offers, and two
  // outcomes of one name, which no table could tell apart.
  function pageErrors(query) {
    const errors = {};
    if (/^\d+$/.test(query.decimals.trim()) && Number(query.decimals) > MOST_DECIMALS) {
      errors.decimals = OPTION_MESSAGES.decimals();
    }
    const seen = new Set();
    for (const item of query.odds.split(/[,\n]/)) {
      const at = item.indexOf('=');
      if (at < 0) continue;
      const name = item.slice(0, at).trim();
      if (seen.has(name)) {
        errors.odds = `赔率有误：结果名称“${name}”重复 · Odds: the outcome name '${name}' is given twice`;
        break;
      }
      seen.add(name);
    }
    return errors;
  }

  function showErrors(errors) {
    for (const field of FIELDS) {
      const message = errors[field];
      const box = $(`${field}-error`);
      if (!box) continue;
      box.textContent = message ?? '';
      box.hidden = message === undefined;
      if (message === undefined) $(field).removeAttribute('aria-invalid');
      else $(field).setAttribute('aria-invalid', 'true');
    }
  }

  function row(cells, { head = false, cls = '', attrs = () => ({}) } = {}) {
    const tr = el('tr', cls ? { class: cls } : {});
    cells.forEach((text, i) => {
      const tag = head || i === 0 ? 'th' : 'td';
      const cell = el(tag, attrs(i), text);
      if (tag === 'th' && !head) cell.setAttribute('scope', 'row');
      if (tag === 'th' && head) cell.setAttribute('scope', 'col');
      tr.append(cell);
    });
    return tr;
  }

  function renderList(list, lines) {
    list.replaceChildren(...lines.map((line) => el('li', {}, line)));
    list.hidden = lines.length === 0;
  }

  function renderMarket(m) {
    $('summary').textContent = m.summary;
    $('measures').replaceChildren(
      ...m.measures.map((cells) => row(cells, { attrs: (i) => (i >= 2 ? { 'data-measure': cells[0] } : {}) })),
    );
    const gain = $('sure-gain');
    gain.hidden = m.sureGain === null;
    if (m.sureGain) {
      const table = el('table', { class: 'stakes' }, ...m.sureGain.rows.map((cells) => row(cells)));
      gain.replaceChildren(el('p', {}, m.sureGain.text), table);
    }

    // The methods side by side, as payoutcalc market lays them out.
    const table = $('methods');
    const cellAttrs = (kind, outcome) => (i) =>
      i === 1 ? { 'data-kind': kind, 'data-outcome': outcome, 'data-method': 'market' }
        : i >= 2 ? { 'data-kind': kind, 'data-outcome': outcome, 'data-method': m.methods[i - 2].name } : {};
    const body = [row(['', 'market', ...m.methods.map((c) => c.name)], { head: true })];
    const section = (title, kind, marketCell, methodCells) => {
      body.push(row([title], { cls: 'section' }));
      m.outcomes.forEach((o, i) => {
        body.push(row([o.label, marketCell(o), ...m.methods.map((c) => methodCells(c)[i])], { attrs: cellAttrs(kind, i) }));
      });
    };
    section('fair odds', 'odds', (o) => o.odds, (c) => c.fairOdds);
    section('fair probability', 'probability', (o) => o.implied, (c) => c.probabilities);
    for (const [title, key] of [['parameter', 'parameter'], ['iterations', 'iterations'], ['residual', 'residual']]) {
      body.push(row([title, '', ...m.methods.map((c) => c[key])], {
        cls: 'footer',
        attrs: (i) => (i >= 2 ? { 'data-kind': key, 'data-method': m.methods[i - 2].name } : {}),
      }));
    }
    table.replaceChildren(...body);
    for (const cell of table.querySelectorAll('td')) {
      if (cell.textContent.endsWith('!')) cell.classList.add('flagged');
    }

    // The same for screens too narrow for seven columns: a card an outcome, its methods one
    // under another, and a card of the methods' parameters.
    const swatch = (k) => el('span', { class: 'swatch', style: `background:${COLOURS[k]}` });
    const name = (c, k) => el('span', { class: 'method' }, swatch(k), c.name);
    const cards = m.outcomes.map((o, i) => el('article', { class: 'card', 'data-outcome': String(i) },
      el('h4', {}, o.label),
      el('table', {}, row(['', '1/pᵢ', 'pᵢ'], { head: true }), row(['market', o.odds, o.implied], { cls: 'market' }),
        ...m.methods.map((c, k) => row([name(c, k), c.fairOdds[i], c.probabilities[i]])))));
    cards.push(el('article', { class: 'card parameters' }, el('h4', {}, 'parameter'),
      el('table', {}, row(['', 'parameter', 'iterations', 'residual'], { head: true }),
        ...m.methods.map((c) => row([c.name, c.parameter, c.iterations, c.residual])))));
    $('method-cards').replaceChildren(...cards);
    for (const cell of $('method-cards').querySelectorAll('td')) {
      if (cell.textContent.endsWith('!')) cell.classList.add('flagged');
    }

    renderList($('market-notes'), [...(m.flagNote ? [m.flagNote] : []), ...m.notes]);
    $('rules').replaceChildren(...m.methods.flatMap((c) => {
      const dd = el('dd', {}, ...c.rule.split('\n').flatMap((line, i) => (i ? [el('br'), line] : [line])));
      if (!c.ok) dd.append(el('br'), el('span', { class: 'status' }, `${c.status}: ${c.reason}`));
      return [el('dt', {}, c.name), dd];
    }));
    drawChart(m);
  }

  // Horizontal bars, one group an outcome, one bar a method, with the market's πᵢ as a tick.
  // Drawn at the figure's own width, so that its text keeps its size on a phone.
  function drawChart(m) {
    const figure = $('chart');
    const width = Math.max(260, Math.floor(figure.clientWidth || 600));
    const methods = m.methods.map((c, k) => ({ ...c, colour: COLOURS[k] })).filter((c) => c.defined);
    const n = m.outcomes.length;
    const all = [...m.impliedValues, ...methods.flatMap((c) => c.values)].filter(Number.isFinite);
    const log = $('scale').value === 'log';
    // On a log scale from the decade below the smallest probability to 1, so that long shots
    // show; a bar that is not above 0 has no place on it and is drawn from the left edge.
    const positive = all.filter((v) => v > 0);
    const lo = log ? 10 ** Math.floor(Math.log10(Math.min(...positive, 0.1))) : Math.min(0, ...all);
    const hi = log ? 1 : Math.max(...all, 0.05);
    // The labels measured in the figure's own font: whole where they fit in 45 % of the width,
    // else shortened to fit, with the whole name in the tooltip.
    const font = getComputedStyle(figure);
    measure.font = `${font.fontStyle} ${font.fontWeight} 12px ${font.fontFamily}`;
    const textWidth = (text) => Math.ceil(measure.measureText(text).width);
    const widest = Math.max(...m.outcomes.map((o) => textWidth(o.label)));
    const labelWidth = Math.min(Math.floor(width * 0.45), widest + 4);
    const fitted = (text) => {
      if (textWidth(text) <= labelWidth) return text;
      const chars = [...text];
      while (chars.length > 1 && textWidth(`${chars.join('')}…`) > labelWidth) chars.pop();
      return `${chars.join('')}…`;
    };
    const left = labelWidth + 8 + 4;
    const right = width - 12;
    const bar = 7;
    const group = methods.length * bar + 14;
    const legendRows = Math.ceil((methods.length + 1) / Math.max(1, Math.floor(width / 150)));
    const top = 10 + legendRows * 20 + 10;
    const height = top + n * group + 28;
    const x = log
      ? (v) => left + ((Math.log10(Math.max(v, lo)) - Math.log10(lo)) / (Math.log10(hi) - Math.log10(lo))) * (right - left)
      : (v) => left + ((v - lo) / (hi - lo)) * (right - left);
    const base = log ? lo : 0;

    const chart = svg('svg', { viewBox: `0 0 ${width} ${height}`, width, height, role: 'img',
      'aria-label': `fair probabilities by method, ${log ? 'log' : 'linear'} scale` });
    // The legend.
    const perRow = Math.max(1, Math.floor(width / 150));
    const items = [...methods.map((c) => [c.name, c.colour, 'bar']), ['market πᵢ', '#222', 'tick']];
    items.forEach(([name, colour, kind], i) => {
      const lx = 8 + (i % perRow) * 150;
      const ly = 10 + Math.floor(i / perRow) * 20;
      chart.append(kind === 'bar'
        ? svg('rect', { x: lx, y: ly + 3, width: 12, height: 10, fill: colour })
        : svg('rect', { x: lx + 5, y: ly, width: 2, height: 16, fill: colour }));
      chart.append(svg('text', { x: lx + 17, y: ly + 12, class: 'legend' }, name));
    });
    // Grid lines at steps of 0.1 (0.2 when wide ranges crowd them); on a log scale at each power
    // of ten.
    const ticks = [];
    if (log) {
      for (let v = lo; v <= hi * (1 + 1e-9); v *= 10) ticks.push([v, v >= 0.01 ? String(Number(v.toPrecision(1))) : v.toExponential(0)]);
    } else {
      const step = hi - lo > 0.6 ? 0.2 : 0.1;
      for (let v = Math.ceil(lo / step) * step; v <= hi + 1e-9; v += step) ticks.push([v, (Math.round(v * 10) / 10).toFixed(1)]);
    }
    for (const [v, text] of ticks) {
      const gx = x(v);
      chart.append(svg('line', { x1: gx, x2: gx, y1: top - 4, y2: top + n * group, class: v === base ? 'axis' : 'grid' }));
      chart.append(svg('text', { x: gx, y: top + n * group + 16, class: 'tick', 'text-anchor': 'middle' }, text));
    }
    m.outcomes.forEach((o, i) => {
      const gy = top + i * group + 7;
      const shown = fitted(o.label);
      const label = svg('text', { x: labelWidth + 4, y: gy + (methods.length * bar) / 2 + 4, 'text-anchor': 'end', class: 'label',
        'data-outcome': i }, shown);
      if (shown !== o.label) label.append(svg('title', {}, o.label));
      chart.append(label);
      methods.forEach((c, k) => {
        const p = c.values[i];
        const x0 = x(Math.min(base, p));
        const rect = svg('rect', { x: x0, y: gy + k * bar, width: Math.max(0.5, Math.abs(x(p) - x(base))), height: bar - 1,
          fill: c.colour, 'data-method': c.name, 'data-outcome': i });
        if (!(p > 0 && p < 1)) rect.setAttribute('class', 'flagged');
        rect.append(svg('title', {}, `${o.label}, ${c.name}: ${c.probabilities[i]}`));
        chart.append(rect);
      });
      const ix = x(m.impliedValues[i]);
      const tick = svg('rect', { x: ix - 1, y: gy - 3, width: 2, height: methods.length * bar + 6, fill: '#222' });
      tick.append(svg('title', {}, `${o.label}, market πᵢ: ${o.implied}`));
      chart.append(tick);
    });
    figure.replaceChildren(chart);
  }

  function renderReprice(r) {
    $('reprice-title').textContent = r.title;
    $('reprice-rule').textContent = r.rule.replace('\n', ' ');
    const cols = r.head.length;
    const attrs = (kind) => (i) => (i >= 1 ? { 'data-col': String(i), 'data-kind': kind } : {});
    $('reprice').replaceChildren(
      row(r.head, { head: true }),
      ...r.rows.map((cells) => row(cells, { attrs: attrs('odds') })),
      row(r.payout, { cls: 'footer', attrs: attrs('payout') }),
      row(r.parameter.slice(0, cols), { cls: 'footer', attrs: attrs('parameter') }),
      row(r.iterations.slice(0, cols), { cls: 'footer', attrs: attrs('iterations') }),
    );
    const posted = $('posted-payout');
    posted.hidden = r.postedPayout === null;
    posted.textContent = r.postedPayout === null ? '' : `取整后赔付率 payout after rounding: ${r.postedPayout}`;
    renderList($('reprice-notes'), [...(r.flagNote ? [r.flagNote] : []), ...r.notes]);
  }

  function update({ write = true } = {}) {
    const query = values();
    if (write) writeQuery(query);
    let result;
    const refused = pageErrors(query);
    try {
      result = module.analyse(query);
    } catch (error) {
      $('status').textContent = `计算失败 / The computation failed: ${error}`;
      $('status').hidden = false;
      return;
    }
    const errors = {};
    for (const [field, message] of Object.entries(result.errors)) errors[field] = pageMessage(field, message);
    Object.assign(errors, refused);
    if (MARKET_FIELDS.some((f) => refused[f])) {
      result.market = null;
      result.reprice = null;
    }
    showErrors(errors);
    // The last good results stay, marked as out of date, while the input is incomplete or wrong.
    show('market', result.market, renderMarket);
    show('reprice', result.reprice, renderReprice);
    if (result.market) last = result;
    document.querySelector('main').classList.remove('loading');
    document.body.dataset.ready = 'true';
  }

  const shown = { market: false, reprice: false };
  function show(view, data, render) {
    if (data) {
      render(data);
      shown[view] = true;
    }
    $(`${view}-view`).hidden = !shown[view];
    $(`${view}-view`).classList.toggle('stale', !data && shown[view]);
    $(`${view}-stale`).hidden = !(!data && shown[view]);
  }

  // The view's address, for an installed app that has no address bar.
  async function copyLink() {
    try {
      await navigator.clipboard.writeText(window.location.href);
      $('share-status').textContent = '链接已复制 · Link copied';
    } catch {
      $('share-status').textContent = '无法复制，请从地址栏复制 · Could not copy: take it from the address bar';
    }
  }

  async function share() {
    try {
      await navigator.share({ title: document.title, url: window.location.href });
    } catch {
      // the visitor closed the share sheet
    }
  }

  function start() {
    fillChoices();
    readQuery();
    $('scale').addEventListener('change', () => {
      writeQuery(values());
      if (last?.market) drawChart(last.market);
    });
    $('copy-link').addEventListener('click', copyLink);
    if (typeof navigator.share === 'function') {
      $('share').hidden = false;
      $('share').addEventListener('click', share);
    }
    for (const form of [$('market-form'), $('reprice-form')]) {
      form.addEventListener('submit', (event) => event.preventDefault());
      form.addEventListener('input', () => update());
    }
    let width = 0;
    window.addEventListener('resize', () => {
      const now = $('chart').clientWidth;
      if (last?.market && now !== width) {
        width = now;
        drawChart(last.market);
      }
    });
    /* global createMarketModule */
    createMarketModule()
      .then((loaded) => {
        module = loaded;
        $('status').hidden = true;
        update({ write: false });
      })
      .catch((error) => {
        $('status').textContent = `计算模块无法载入 / The market module could not be loaded: ${error}`;
        $('status').classList.add('error');
        document.querySelector('main').classList.remove('loading');
      });
  }

  // The site's worker keeps every page and module for use offline; a visitor may come to this
  // page first.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  if (typeof createMarketModule !== 'function') {
    $('status').textContent = '计算模块无法载入 / The market module (payout-market.js) could not be loaded.';
    $('status').classList.add('error');
  } else {
    start();
  }
})();
