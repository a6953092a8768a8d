// The planning page: forms to plan, the run's progress, charts and tables of its result.
"use strict";

const settings = JSON.parse(document.getElementById("settings").textContent);
const COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2",
                 "#7f7f7f", "#bcbd22", "#17becf"];
const charts = {};
let runJob = null, compareJob = null;

const $ = (sel, root = document) => root.querySelector(sel);
const $$ = (sel, root = document) => Array.from(root.querySelectorAll(sel));

function el(tag, attrs = {}, children = []) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === "text") e.textContent = v; else if (v !== null && v !== false) e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
}

function componentName(i) { return i === 8 ? "component 8 (base)" : `component ${i}`; }

// -- tabs --------------------------------------------------------------------------------
function showTab(name) {
  for (const t of $$(".tab")) t.classList.toggle("active", t.dataset.tab === name);
  for (const p of $$(".page")) p.classList.toggle("active", p.id === name);
}

// -- the forms ---------------------------------------------------------------------------
function cutRow(cut) {
  const conditionSelect = el("select", {class: "cut-condition"});
  for (const [k, words] of Object.entries(settings.conditions)) {
    conditionSelect.append(el("option", {value: k, text: words}));
  }
  const tr = el("tr", {class: "cut"});
  const cell = (input, field) => {
    const td = el("td", {}, [input]);
    if (field) td.append(el("span", {class: "error", "data-error-for": field}));
    return td;
  };
  const kind = el("select", {class: "cut-reflux-kind"},
    [el("option", {value: "flow", text: "flow (g/min)"}), el("option", {value: "ratio", text: "ratio"})]);
  const end = el("select", {class: "cut-end-kind"},
    [el("option", {value: "time", text: "by time"}), el("option", {value: "condition", text: "on a condition"})]);
  tr.append(
    cell(el("input", {class: "cut-name", size: 10}), "name"),
    cell(el("input", {class: "cut-vapour", type: "number", step: "any"}), "vapour_flow"),
    cell(el("input", {class: "cut-reflux", size: 6}), "reflux"),
    cell(kind, "reflux_kind"),
    cell(end, "end_kind"),
    cell(el("input", {class: "cut-time", type: "number", step: "any"}), "time"),
    cell(conditionSelect, "condition"),
    cell(el("input", {class: "cut-component", type: "number", min: 1, max: 10, step: 1}), "component"),
    cell(el("input", {class: "cut-value", type: "number", step: "any"}), "value"),
    cell(el("input", {class: "cut-fresh", type: "checkbox"}), "fresh_receiver"),
    cell(el("button", {type: "button", class: "cut-remove", text: "Remove"})));
  $(".cut-name", tr).value = cut.name ?? "";
  $(".cut-vapour", tr).value = cut.vapour_flow ?? 50;
  $(".cut-reflux", tr).value = cut.reflux ?? 45;
  kind.value = cut.reflux_kind ?? "flow";
  end.value = cut.end_kind ?? "time";
  $(".cut-time", tr).value = cut.time ?? 600;
  conditionSelect.value = cut.condition ?? "top_temperature_reaches";
  $(".cut-component", tr).value = cut.component ?? 3;
  $(".cut-value", tr).value = cut.value ?? 85;
  $(".cut-fresh", tr).checked = cut.fresh_receiver ?? true;
  $(".cut-remove", tr).addEventListener("click", () => { tr.remove(); renumberCuts(); });
  for (const s of [end, conditionSelect]) s.addEventListener("change", () => showConditionFields(tr));
  return tr;
}

function showConditionFields(tr) {
  const onCondition = $(".cut-end-kind", tr).value === "condition";
  const needs = settings.needs_component.includes($(".cut-condition", tr).value);
  $(".cut-condition", tr).disabled = !onCondition;
  $(".cut-value", tr).disabled = !onCondition;
  $(".cut-component", tr).disabled = !(onCondition && needs);
}

function renumberCuts() {
  $$("#cuts tbody tr").forEach((tr, n) => {
    for (const span of $$("span.error", tr)) {
      const leaf = span.dataset.errorFor.split(".").pop();
      span.dataset.errorFor = `cuts.${n}.${leaf}`;
    }
    $(".cut-fresh", tr).disabled = n === 0;  // the first cut starts with an empty receiver
  });
}

function setPlan(plan) {
  $("#stages").value = plan.stages;
  $("#hold_up").value = plan.hold_up;
  $("#interval").value = plan.interval;
  $("#integrator").value = plan.integrator || "merson";
  $("#amount").value = plan.charge.amount;
  plan.charge.percentages.forEach((p, i) => { $(`#pct${i + 1}`).value = p; });
  const body = $("#cuts tbody");
  body.replaceChildren(...plan.cuts.map(cutRow));
  for (const tr of $$("tr", body)) showConditionFields(tr);
  renumberCuts();
  showSum();
  showErrors({});
}

function getPlan() {
  return {
    stages: $("#stages").value, hold_up: $("#hold_up").value, interval: $("#interval").value,
    integrator: $("#integrator").value,
    charge: {amount: $("#amount").value, percentages: $$(".pct").map(i => i.value)},
    cuts: $$("#cuts tbody tr").map(tr => ({
      name: $(".cut-name", tr).value, vapour_flow: $(".cut-vapour", tr).value,
      reflux_kind: $(".cut-reflux-kind", tr).value, reflux: $(".cut-reflux", tr).value,
      end_kind: $(".cut-end-kind", tr).value, time: $(".cut-time", tr).value,
      condition: $(".cut-condition", tr).value, component: $(".cut-component", tr).value,
      value: $(".cut-value", tr).value, fresh_receiver: $(".cut-fresh", tr).checked})),
  };
}

function showSum() {
  // Added in order, as the program adds them.
  let sum = 0;
  for (const i of $$(".pct")) sum += Number(i.value);
  const out = $("#percent-sum");
  out.textContent = Number.isFinite(sum) ? `${sum.toFixed(4)} %` : "—";
  out.classList.toggle("bad", !(Math.abs(sum / 100 - 1) < 1e-5));
}

function showErrors(errors) {
  for (const span of $$("[data-error-for]")) {
    const message = errors[span.dataset.errorFor] || "";
    span.textContent = message;
    const before = span.previousElementSibling;
    const input = $(`[data-field="${span.dataset.errorFor}"]`) ||
                  (before && before.matches("input, select") ? before : null);
    if (input) input.classList.toggle("invalid", !!message);
  }
}

async function api(path, body) {
  const init = body === undefined ? {} : {method: "POST", headers: {"Content-Type": "application/json"},
                                          body: JSON.stringify(body)};
  const response = await fetch(path, init);
  let data = {};
  try { data = await response.json(); } catch (e) { data = {error: `${response.status} ${response.statusText}`}; }
  return {ok: response.ok, status: response.status, data};
}

async function checkPlan() {
  $("#check-state").textContent = "checking…";
  const {data} = await api("/api/check", getPlan());
  if (data.error) { $("#check-state").textContent = data.error; return false; }
  return showProblems(data) === 0;
}

// The problems of a check: beside their fields, and the program's check's lines in a list.
function showProblems(data) {
  showErrors(data.errors || {});
  $("#problems").replaceChildren(...(data.problems || []).map(p => el("li", {text: p})));
  const count = Object.keys(data.errors || {}).length;
  $("#check-state").textContent = count ? `${count} problem(s): see the fields marked`
                                        : "no problem found";
  return count;
}

async function upload() {
  const form = new FormData();
  const task = $("#upload-task").files[0], charge = $("#upload-charge").files[0];
  if (!task) { showErrors({upload: "choose a task file"}); return; }
  form.append("task", task);
  if (charge) form.append("charge", charge);
  const response = await fetch("/api/upload", {method: "POST", body: form});
  const data = await response.json().catch(() => ({error: response.statusText}));
  openedPlan(data);
}

function openedPlan(data) {
  if (data.plan) setPlan(data.plan);
  else showErrors(data.errors || {upload: data.error || "cannot open it"});
}

// -- running -----------------------------------------------------------------------------
async function startRun() {
  const {ok, data} = await api("/api/run", getPlan());
  if (!ok) {
    if (data.error) $("#check-state").textContent = data.error; else showProblems(data);
    return;
  }
  runJob = data.job;
  $("#result").hidden = true;
  $("#progress-message").textContent = "";
  showTab("results");
  followRun();
}

function progressTable(table, header, rows) {
  $("thead", table).replaceChildren(el("tr", {}, header.map(h => el("th", {text: h}))));
  const cell = c => el("td", {text: c === "" || isNaN(Number(c)) ? c : fmt(Number(c))});
  $("tbody", table).replaceChildren(...rows.slice().reverse().map(r => el("tr", {}, r.map(cell))));
}

async function followRun() {
  const job = runJob;
  const {data} = await api(`/api/jobs/${job}`);
  if (job !== runJob) return;
  $("#progress-title").textContent = data.title ? `— ${data.title}` : "";
  $("#progress-state").textContent = data.state;
  $("#progress-state").dataset.state = data.state;
  $("#progress-phase").textContent = `${data.phase}; ${data.runs} program run(s), ${data.seconds} s`;
  $("#progress-message").textContent = data.message || "";
  $("#stop").disabled = !["waiting", "running"].includes(data.state);
  if (data.header) progressTable($("#progress-rows"), data.header, data.rows);
  const timeColumn = Math.max(0, data.header.indexOf("time_min"));
  const reached = data.rows.length ? Number(data.rows[data.rows.length - 1][timeColumn]) : 0;
  const bar = $("#progress-bar");
  if (data.state === "done") bar.value = 1;
  else if (data.horizon) bar.value = Math.min(1, reached / data.horizon);
  $("#progress-time").textContent = data.horizon && data.state === "running"
    ? `this run at ${fmt(reached)} of ${fmt(data.horizon)} min` : "";
  if (["waiting", "running"].includes(data.state)) { setTimeout(followRun, 300); return; }
  if (data.state === "done") showResult(job);
}

async function showResult(job) {
  const {data} = await api(`/api/jobs/${job}/result`);
  $("#result").hidden = false;
  const links = [["folder.zip", "task folder (zip)"], ["table.csv", "table (CSV)"]];
  for (const w of ["receiver", "cube", "vapour"]) for (const f of ["png", "svg"]) links.push([`${w}.${f}`, `${w} figure (${f.toUpperCase()})`]);
  $("#downloads").replaceChildren(...links.map(([file, words]) =>
    el("a", {href: `/jobs/${job}/${file}`, download: "", id: `download-${file.replace(".", "-")}`, text: words})));
  for (const which of ["receiver", "cube", "vapour"]) compositionChart(`chart-${which}`, data.calculations, which);
  temperatureChart("chart-temperature", data.calculations);
  fillTable($("#cut-report"), data.cuts);
  $("#warnings").textContent = (data.warnings || []).join(" ");
  $("#result").dataset.job = job;
  setUpProfile(job, data);
}

function fmt(x) {
  if (x === null || x === undefined) return "";
  if (typeof x !== "number") return String(x);
  return Number.isInteger(x) ? String(x) : x.toPrecision(6).replace(/(\.\d*?)0+$/, "$1").replace(/\.$/, "");
}

function fillTable(table, report) {
  $("thead", table).replaceChildren(el("tr", {}, report.columns.map(c => el("th", {text: c}))));
  $("tbody", table).replaceChildren(...report.rows.map(r =>
    el("tr", {}, r.map(c => el("td", {text: fmt(c), "data-value": c === null ? "" : String(c)})))));
}

// -- charts ------------------------------------------------------------------------------
// Every calculation's records, one after the other; a break between calculations, since a
// cut into a fresh receiver starts it anew.
function points(calculations, value) {
  const out = [];
  calculations.forEach((c, n) => {
    if (n > 0) out.push({x: c.time[0], y: null});
    c.time.forEach((t, k) => out.push({x: t, y: value(c, k)}));
  });
  return out;
}

function drawChart(id, config) {
  const canvas = document.getElementById(id);
  if (!settings.charting) { figureInstead(canvas); return; }
  if (charts[id]) charts[id].destroy();
  const own = config.options || {};
  config.options = Object.assign({
    animation: false, responsive: true, maintainAspectRatio: false, parsing: false, normalized: true,
    interaction: {mode: "nearest", axis: "x", intersect: false},
  }, own);
  config.options.plugins = Object.assign({
    legend: {position: "right", labels: {boxWidth: 12, font: {size: 11}}},
    tooltip: {callbacks: {label: ctx => `${ctx.dataset.label}: ${fmt(ctx.parsed.y)}`}},
  }, own.plugins || {});
  charts[id] = new Chart(canvas, config);
  charts[id].$whole = {min: config.options.scales.x.min, max: config.options.scales.x.max};
  zoomable(canvas, charts[id]);
  canvas.dataset.drawn = "1";
}

function figureInstead(canvas) {
  // No charting library on this machine: the package's own figure.
  const which = canvas.id.replace("chart-", "");
  if (!["receiver", "cube", "vapour"].includes(which)) { canvas.hidden = true; return; }
  const job = $("#result").dataset.job || runJob;
  const img = el("img", {src: `/jobs/${job}/${which}.svg`, alt: `${which} figure`, class: "figure"});
  canvas.replaceWith(img);
}

// Drag across a chart to zoom into that span of time, double-click to see it whole.
function zoomable(canvas, chart) {
  if (canvas.dataset.zoomable) return;
  canvas.dataset.zoomable = "1";
  let from = null;
  canvas.addEventListener("mousedown", e => { from = e.offsetX; });
  canvas.addEventListener("mouseup", e => {
    const c = charts[canvas.id];
    if (from === null || !c || Math.abs(e.offsetX - from) < 5) { from = null; return; }
    const a = c.scales.x.getValueForPixel(Math.min(from, e.offsetX));
    const b = c.scales.x.getValueForPixel(Math.max(from, e.offsetX));
    c.options.scales.x.min = a; c.options.scales.x.max = b;
    c.update();
    from = null;
  });
  canvas.addEventListener("dblclick", () => {
    const c = charts[canvas.id];
    if (!c) return;
    Object.assign(c.options.scales.x, c.$whole);
    c.update();
  });
}

function timeAxis(calculations) {
  const last = calculations[calculations.length - 1];
  return {type: "linear", min: calculations.length ? calculations[0].time[0] : undefined,
          max: last ? last.time[last.time.length - 1] : undefined,
          title: {display: true, text: "process time (min)"}};
}

function compositionChart(id, calculations, which) {
  const datasets = [];
  for (let i = 0; i < 10; i++) {
    datasets.push({label: componentName(i + 1), data: points(calculations, (c, k) => c[which][k][i]),
                   borderColor: COLOURS[i], backgroundColor: COLOURS[i], borderWidth: 1.5,
                   pointRadius: 0, spanGaps: false});
  }
  drawChart(id, {type: "line", data: {datasets}, options: {scales: {x: timeAxis(calculations),
    y: {min: 0, max: 100, title: {display: true, text: "mass %"}}}}});
}

function temperatureChart(id, calculations) {
  const line = (label, colour, value, axis, dash) => ({label, data: points(calculations, value),
    borderColor: colour, backgroundColor: colour, borderWidth: 1.5, pointRadius: 0, yAxisID: axis,
    borderDash: dash || []});
  drawChart(id, {type: "line", data: {datasets: [
    line("top-tray temperature (°C)", "#000000", (c, k) => c.top_temperature[k], "t"),
    line("cube temperature (°C)", "#d62728", (c, k) => c.cube_temperature[k], "t"),
    line("cube (g)", "#8c564b", (c, k) => c.cube_g[k], "g", [6, 3]),
    line("receiver (g)", "#1f77b4", (c, k) => c.receiver_g[k], "g", [6, 3])]},
    options: {plugins: {legend: {position: "bottom", labels: {boxWidth: 12}}}, scales: {x: timeAxis(calculations), t: {position: "left", title: {display: true, text: "°C"}},
                       g: {position: "right", min: 0, title: {display: true, text: "g"}, grid: {drawOnChartArea: false}}}}});
}

// The column profile at a chosen time: by number, by the slider, or at a cut's end.
function setUpProfile(job, data) {
  const calcs = data.calculations;
  const first = calcs[0].time[0], last = calcs[calcs.length - 1].time.slice(-1)[0];
  const time = $("#profile-time"), slider = $("#profile-slider"), at = $("#profile-at");
  slider.min = first; slider.max = last;
  at.replaceChildren(el("option", {value: "", text: "—"}),
    ...data.cut_ends.map(e => el("option", {value: e.time, text: `${e.name} (${fmt(e.time)} min)`})));
  const show = async t => {
    time.value = fmt(t); slider.value = t;
    const {ok, data: p} = await api(`/api/jobs/${job}/profile?time=${encodeURIComponent(t)}`);
    if (!ok) { $("#profile-shown").textContent = p.error; return; }
    $("#profile-shown").textContent = `the record at ${fmt(p.time)} min, ${p.name}` + (p.final ? " (its final state)" : "");
    profileChart("chart-profile", p, $("#profile-phase").value);
    const phase = $("#profile-phase").value;
    fillTable($("#profile-table"), {columns: ["stage", "°C"].concat([1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(i => `${phase} ${i} (%)`)),
      rows: p.stages.map((s, k) => [s, p.temperature[k]].concat(p[phase][k]))});
    $("#profile-table").dataset.time = p.time;
  };
  time.onchange = () => show(Number(time.value));
  slider.onchange = () => show(Number(slider.value));
  at.onchange = () => { if (at.value !== "") show(Number(at.value)); };
  $("#profile-phase").onchange = () => show(Number(time.value));
  show(data.cut_ends.length ? data.cut_ends[0].time : last);
}

function profileChart(id, profile, phase) {
  const datasets = [];
  for (let i = 0; i < 10; i++) {
    datasets.push({label: componentName(i + 1), data: profile[phase].map((row, s) => ({x: s, y: row[i]})),
                   borderColor: COLOURS[i], backgroundColor: COLOURS[i], borderWidth: 1.5, pointRadius: 2});
  }
  datasets.push({label: "boiling temperature (°C)", data: profile.temperature.map((t, s) => ({x: s, y: t})),
                 borderColor: "#000000", backgroundColor: "#000000", borderDash: [6, 3], yAxisID: "t", pointRadius: 2});
  drawChart(id, {type: "line", data: {datasets}, options: {
    interaction: {mode: "nearest", axis: "x", intersect: false},
    scales: {x: {type: "linear", min: 0, max: profile.stages.length - 1,
                 ticks: {stepSize: 1, callback: v => profile.stages[v] ?? ""},
                 title: {display: true, text: `stage, at ${fmt(profile.time)} min`}},
             y: {min: 0, max: 100, title: {display: true, text: `${phase}, mass %`}},
             t: {position: "right", title: {display: true, text: "°C"}, grid: {drawOnChartArea: false}}}}});
}

// -- compare -----------------------------------------------------------------------------
async function startComparison() {
  const body = {plan: getPlan(), variable: $("#compare-variable").value, values: $("#compare-values").value};
  const {ok, data} = await api("/api/compare", body);
  showErrors(data.errors || {});
  if (!ok) { $("#compare-message").textContent = data.error || "see the fields marked"; return; }
  compareJob = data.job;
  $("#compare-result").hidden = true;
  $("#compare-message").textContent = "";
  followComparison();
}

async function followComparison() {
  const job = compareJob;
  const {data} = await api(`/api/jobs/${job}`);
  if (job !== compareJob) return;
  $("#compare-state").textContent = data.state;
  $("#compare-state").dataset.state = data.state;
  $("#compare-phase").textContent = `${data.phase}; ${data.runs} program run(s), ${data.seconds} s`;
  $("#compare-message").textContent = data.message || "";
  $("#compare-stop").disabled = !["waiting", "running"].includes(data.state);
  if (["waiting", "running"].includes(data.state)) { setTimeout(followComparison, 400); return; }
  if (data.state === "done") showComparison(job);
}

const VALUE_COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf"];

async function showComparison(job) {
  const {data} = await api(`/api/jobs/${job}/result`);
  const component = Number($("#compare-component").value);
  const name = componentName(component);
  const box = $("#compare-charts");
  box.replaceChildren();
  const ran = data.points.filter(p => !p.error);
  const all = ran.flatMap(p => p.calculations);
  const temperatures = all.flatMap(c => c.top_temperature).filter(t => t !== null);
  const tAxis = {position: "right", min: Math.floor(Math.min(...temperatures)), max: Math.ceil(Math.max(...temperatures)),
                 title: {display: true, text: "°C"}, grid: {drawOnChartArea: false}};
  const span = {type: "linear", min: Math.min(...all.map(c => c.time[0])),
                max: Math.max(...all.map(c => c.time[c.time.length - 1])), title: {display: true, text: "process time (min)"}};
  const legend = {legend: {position: "bottom", labels: {boxWidth: 12}}};
  const line = (label, colour, p, value, axis, dash) => ({label, data: points(p.calculations, value),
    borderColor: colour, backgroundColor: colour, borderWidth: 1.5, pointRadius: 0, yAxisID: axis, borderDash: dash || []});
  // Every value on one chart: the receiver's component, then the top-tray temperature.
  const overlay = (id, title, value, axis) => {
    box.append(el("div", {class: "panel chart"}, [el("h3", {text: title}), el("canvas", {id})]));
    drawChart(id, {type: "line", data: {datasets: ran.map((p, k) =>
      line(`${data.variable} = ${fmt(p.value)}`, VALUE_COLOURS[k % VALUE_COLOURS.length], p, value, axis))},
      options: {plugins: legend, scales: {x: {...span}, [axis]: axis === "t" ? {...tAxis, position: "left"}
                                          : {min: 0, max: 100, title: {display: true, text: "mass %"}}}}});
  };
  overlay("compare-overlay-receiver", `Receiver, ${name} (mass %), at every value`,
          (c, i) => c.receiver[i][component - 1], "y");
  overlay("compare-overlay-temperature", "Top-tray temperature (°C), at every value",
          (c, i) => c.top_temperature[i], "t");
  for (const [k, p] of data.points.entries()) {
    const id = `compare-chart-${k}`;
    const panel = el("div", {class: "panel chart"}, [el("h3", {text: `${data.variable} = ${fmt(p.value)}`})]);
    box.append(panel);
    if (p.error) { panel.append(el("p", {class: "error", text: p.error})); continue; }
    panel.append(el("canvas", {id}));
    const colour = COLOURS[component - 1];
    drawChart(id, {type: "line", data: {datasets: [
      line(`receiver, ${name} (%)`, colour, p, (c, i) => c.receiver[i][component - 1], "y"),
      line(`top vapour, ${name} (%)`, colour, p, (c, i) => c.vapour[i][component - 1], "y", [2, 2]),
      line("top-tray temperature (°C)", "#000000", p, (c, i) => c.top_temperature[i], "t", [6, 3])]},
      options: {plugins: legend, scales: {x: {...span}, y: {min: 0, max: 100, title: {display: true, text: "mass %"}},
                                          t: {...tAxis}}}});
  }
  fillTable($("#compare-report"), data.cuts);
  $("#compare-result").hidden = false;
}

// -- start -------------------------------------------------------------------------------
document.addEventListener("DOMContentLoaded", () => {
  for (const t of $$(".tab")) t.addEventListener("click", () => showTab(t.dataset.tab));
  setPlan(settings.plan);
  for (const i of $$(".pct")) i.addEventListener("input", showSum);
  $("#add-cut").addEventListener("click", () => {
    const rows = $$("#cuts tbody tr");
    const last = rows.length ? getPlan().cuts[rows.length - 1] : settings.plan.cuts[0];
    const tr = cutRow({...last, name: `cut ${rows.length + 1}`, fresh_receiver: true});
    $("#cuts tbody").append(tr);
    showConditionFields(tr);
    renumberCuts();
  });
  $("#check").addEventListener("click", checkPlan);
  $("#run").addEventListener("click", startRun);
  $("#stop").addEventListener("click", () => runJob && api(`/api/jobs/${runJob}/stop`, {}));
  $("#compare-run").addEventListener("click", startComparison);
  $("#compare-stop").addEventListener("click", () => compareJob && api(`/api/jobs/${compareJob}/stop`, {}));
  $("#upload").addEventListener("click", upload);
  const open = $("#open");
  if (open) open.addEventListener("click", async () => {
    const {data} = await api(`/api/tasks/${encodeURIComponent($("#open-folder").value)}`);
    openedPlan(data);
  });
  document.body.dataset.ready = "1";
});
