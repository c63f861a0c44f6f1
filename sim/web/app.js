// The live view of ruko-sim: the arm in 3D from its DH table, its state, I/O and events, the latest move's
// waypoints and a plot of the joints. It only reads /api/model and /api/stream: nothing here can move the arm.
'use strict';

const view = {
  model: null,
  latest: null,         // the latest observation
  frames: 0,            // animation frames drawn
  fps: 0,               // frames per second over the last second
  streamHz: 0,          // observations per second over the last two seconds of simulator time
  messages: 0,
  connected: false,
};
window.rukoView = view;  // for the browser test and the console

const PLOT_SECONDS = 10;
const JOINT_COLOURS = ['#ff6b6b', '#ffb347', '#f4e04d', '#6bd47a', '#4dabf7', '#c77dff'];
const EVENT_LIMIT = 60;

// ---- Kinematics: the modified-DH chain (theta0[0..5], alpha[6..11], a[12..17], d[18..23]) ----------------

function mul(A, B) {  // 3x3 row-major
  const C = new Array(9);
  for (let r = 0; r < 3; ++r) {
    for (let c = 0; c < 3; ++c) C[3 * r + c] = A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
  }
  return C;
}
function apply(R, t, v) {
  return [R[0] * v[0] + R[1] * v[1] + R[2] * v[2] + t[0], R[3] * v[0] + R[4] * v[1] + R[5] * v[2] + t[1],
          R[6] * v[0] + R[7] * v[1] + R[8] * v[2] + t[2]];
}

// Each joint's frame in the base frame, and the point where its link's a part ends (the corner of the link).
function chain(dh, joints) {
  let R = [1, 0, 0, 0, 1, 0, 0, 0, 1];
  let t = [0, 0, 0];
  const frames = [{ R, t, corner: t }];
  for (let i = 0; i < 6; ++i) {
    const th = dh[i] + joints[i], alpha = dh[6 + i], a = dh[12 + i], d = dh[18 + i];
    const ct = Math.cos(th), st = Math.sin(th), ca = Math.cos(alpha), sa = Math.sin(alpha);
    const link = [ct, -st, 0, st * ca, ct * ca, -sa, st * sa, ct * sa, ca];
    const corner = apply(R, t, [a, 0, 0]);
    t = apply(R, t, [a, -sa * d, ca * d]);
    R = mul(R, link);
    frames.push({ R, t, corner });
  }
  return frames;
}

function tcpOf(frames, offset) {
  const flange = frames[6];
  return apply(flange.R, flange.t, offset || [0, 0, 0]);
}

// ---- The scene ---------------------------------------------------------------------------------------------

const scene = {};

// A GL that runs on the CPU (no GPU, a VM, headless) pays for every multisampled pixel: there the arm is drawn
// without antialiasing, so the page keeps its frame rate.
function softwareGl() {
  const gl = document.createElement('canvas').getContext('webgl');
  const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
  const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
  return /swiftshader|llvmpipe|softpipe|software/i.test(name);
}

function setupScene() {
  const canvas = document.getElementById('scene');
  view.softwareGl = softwareGl();
  // preserveDrawingBuffer: the canvas can be read back (screenshots, the browser test).
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: !view.softwareGl, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0x15181d);
  const world = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(45, 1, 0.01, 50);
  camera.up.set(0, 0, 1);  // the arm's base frame has Z up

  world.add(new THREE.HemisphereLight(0xdde8ff, 0x303030, 0.9));
  const sun = new THREE.DirectionalLight(0xffffff, 0.7);
  sun.position.set(2, -1.5, 3);
  world.add(sun);

  Object.assign(scene, { canvas, renderer, world, camera, yaw: -0.9, pitch: 0.45, distance: 1.6,
                         target: new THREE.Vector3(0, 0, 0.3) });
  setupOrbit(canvas);
}

// Drag to turn the camera, wheel to zoom: the camera only, never the arm.
function setupOrbit(canvas) {
  let last = null;
  canvas.addEventListener('pointerdown', (e) => { last = [e.clientX, e.clientY]; canvas.setPointerCapture(e.pointerId); });
  canvas.addEventListener('pointerup', () => { last = null; });
  canvas.addEventListener('pointermove', (e) => {
    if (!last) return;
    scene.yaw -= (e.clientX - last[0]) * 0.01;
    scene.pitch = Math.max(-1.4, Math.min(1.4, scene.pitch + (e.clientY - last[1]) * 0.01));
    last = [e.clientX, e.clientY];
  });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    scene.distance = Math.max(0.3, Math.min(8, scene.distance * Math.exp(e.deltaY * 0.001)));
  }, { passive: false });
}

function buildArm(dh) {
  const reach = Math.abs(dh[14]) + Math.abs(dh[15]) + dh[18] + dh[22] + dh[23];
  const radius = Math.max(0.018, reach * 0.035);
  const linkMaterial = new THREE.MeshStandardMaterial({ color: 0xb9c3cf, metalness: 0.2, roughness: 0.5 });
  const jointMaterial = new THREE.MeshStandardMaterial({ color: 0x4d86c7, metalness: 0.2, roughness: 0.4 });
  const unitCylinder = new THREE.CylinderBufferGeometry(1, 1, 1, 20);
  const links = [];
  for (let i = 0; i < 13; ++i) {  // per joint the a part and the d part, then flange to TCP
    const mesh = new THREE.Mesh(unitCylinder, linkMaterial);
    mesh.userData.radius = i === 12 ? radius * 0.35 : radius;
    scene.world.add(mesh);
    links.push(mesh);
  }
  const housings = [];
  for (let i = 0; i < 6; ++i) {
    const mesh = new THREE.Mesh(unitCylinder, jointMaterial);
    mesh.scale.set(radius * 1.35, radius * 2.6, radius * 1.35);
    scene.world.add(mesh);
    housings.push(mesh);
  }
  const flange = new THREE.AxesHelper(radius * 4);
  const tcpAxes = new THREE.AxesHelper(radius * 2.5);
  const tcp = new THREE.Mesh(new THREE.SphereBufferGeometry(radius * 0.5, 16, 12),
                             new THREE.MeshStandardMaterial({ color: 0xff7a59 }));
  flange.matrixAutoUpdate = false;
  tcpAxes.matrixAutoUpdate = false;
  scene.world.add(flange, tcpAxes, tcp);

  const size = Math.ceil(reach * 25) / 10;  // a grid of 10 cm squares around the reach
  const grid = new THREE.GridHelper(size, Math.round(size * 10), 0x3c4450, 0x262c34);
  grid.rotation.x = Math.PI / 2;  // into the XY plane
  scene.world.add(grid, new THREE.AxesHelper(reach * 0.2));

  const pathGeometry = new THREE.BufferGeometry();
  pathGeometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(3 * 64), 3));
  pathGeometry.setDrawRange(0, 0);
  const path = new THREE.Line(pathGeometry, new THREE.LineBasicMaterial({ color: 0xffd24d }));
  const waypointGeometry = new THREE.SphereBufferGeometry(radius * 0.45, 12, 8);
  const waypointMaterial = new THREE.MeshBasicMaterial({ color: 0xffd24d });
  const waypoints = [];
  for (let k = 0; k < 64; ++k) {
    const mesh = new THREE.Mesh(waypointGeometry, waypointMaterial);
    mesh.visible = false;
    scene.world.add(mesh);
    waypoints.push(mesh);
  }
  scene.world.add(path);
  Object.assign(scene, { links, housings, flange, tcpAxes, tcp, pathGeometry, waypoints, radius });
  scene.target.set(0, 0, reach * 0.3);
  scene.distance = reach * 1.7;
}

const Y = new THREE.Vector3(0, 1, 0);
function placeCylinder(mesh, p, q) {
  const from = new THREE.Vector3(p[0], p[1], p[2]);
  const dir = new THREE.Vector3(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
  const length = dir.length();
  mesh.visible = length > 1e-6;
  if (!mesh.visible) return;
  mesh.position.copy(from).addScaledVector(dir, 0.5);
  mesh.quaternion.setFromUnitVectors(Y, dir.normalize());
  const r = mesh.userData.radius;
  mesh.scale.set(r, length, r);
}

function matrixOf(R, t) {
  const m = new THREE.Matrix4();
  m.set(R[0], R[1], R[2], t[0], R[3], R[4], R[5], t[1], R[6], R[7], R[8], t[2], 0, 0, 0, 1);
  return m;
}

function poseArm(state) {
  const frames = chain(view.model.dh, state.joints);
  for (let i = 1; i <= 6; ++i) {
    placeCylinder(scene.links[2 * (i - 1)], frames[i - 1].t, frames[i].corner);
    placeCylinder(scene.links[2 * (i - 1) + 1], frames[i].corner, frames[i].t);
    // A housing lies along its joint's Z axis.
    const z = [frames[i].R[2], frames[i].R[5], frames[i].R[8]];
    const h = scene.housings[i - 1];
    h.position.set(frames[i].t[0], frames[i].t[1], frames[i].t[2]);
    h.quaternion.setFromUnitVectors(Y, new THREE.Vector3(z[0], z[1], z[2]));
  }
  const tcp = tcpOf(frames, state.tcp.offset);
  placeCylinder(scene.links[12], frames[6].t, tcp);
  scene.flange.matrix.copy(matrixOf(frames[6].R, frames[6].t));
  scene.tcpAxes.matrix.copy(matrixOf(frames[6].R, tcp));
  scene.tcp.position.set(tcp[0], tcp[1], tcp[2]);
  return tcp;
}

function setPath(path, offset) {
  const positions = scene.pathGeometry.attributes.position;
  const n = Math.min(path.length, positions.count);
  for (let k = 0; k < n; ++k) {
    const p = tcpOf(chain(view.model.dh, path[k]), offset);
    positions.setXYZ(k, p[0], p[1], p[2]);
    scene.waypoints[k].position.set(p[0], p[1], p[2]);
  }
  scene.waypoints.forEach((mesh, k) => { mesh.visible = k > 0 && k < n; });  // the start is no waypoint
  positions.needsUpdate = true;
  scene.pathGeometry.setDrawRange(0, n);
  scene.pathGeometry.computeBoundingSphere();
  view.pathPoints = n;
}

function resize() {
  const { canvas, renderer, camera } = scene;
  const w = canvas.clientWidth, h = canvas.clientHeight;
  if (canvas.width !== Math.floor(w * renderer.getPixelRatio()) || canvas.height !== Math.floor(h * renderer.getPixelRatio())) {
    renderer.setSize(w, h, false);
    camera.aspect = w / Math.max(1, h);
    camera.updateProjectionMatrix();
  }
}

// ---- Panels ------------------------------------------------------------------------------------------------

const FLAGS = [['powered', 'powered'], ['started', 'started'], ['moving', 'moving'], ['paused', 'paused'],
               ['stopped', 'stopped'], ['collision', 'collision'], ['brakeReleased', 'brake released'],
               ['attached', 'arm attached']];

function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const k in attrs || {}) e.setAttribute(k, attrs[k]);
  if (text !== undefined) e.textContent = text;
  return e;
}

function setupPanels() {
  const flags = document.getElementById('flags');
  for (const [key, label] of FLAGS) {
    flags.appendChild(el('span', { id: 'flag-' + key, class: 'chip' + (key === 'collision' ? ' alert' : '') }, label));
  }
  const joints = document.getElementById('joints');
  for (let i = 0; i < 6; ++i) {
    const row = el('tr');
    row.appendChild(el('td', { style: 'color:' + JOINT_COLOURS[i] }, 'J' + (i + 1)));
    row.appendChild(el('td', { id: 'joint-' + i, class: 'value' }, '–'));
    row.appendChild(el('td', { id: 'joint-deg-' + i, class: 'value' }, ''));
    joints.appendChild(row);
  }
  const tcp = document.getElementById('tcp');
  ['x', 'y', 'z', 'rx', 'ry', 'rz'].forEach((name) => {
    const row = el('tr');
    row.appendChild(el('td', {}, name));
    row.appendChild(el('td', { id: 'tcp-' + name, class: 'value' }, '–'));
    tcp.appendChild(row);
  });
  const legend = document.getElementById('legend');
  JOINT_COLOURS.forEach((c, i) => legend.appendChild(el('span', { style: 'color:' + c }, 'J' + (i + 1))));
}

function bits(values, title) {
  const box = el('div');
  box.appendChild(el('div', { class: 'io-row' }, title));
  const row = el('div', { class: 'bits' });
  values.forEach((v, i) => row.appendChild(el('span', { class: 'bit' + (v ? ' on' : ''), title: title + ' ' + i + ': ' + v })));
  box.appendChild(row);
  return box;
}

function numbersLine(values, title, digits) {
  return el('div', { class: 'io-row' }, title + ': ' + values.map((v) => (v === null ? '–' : v.toFixed(digits))).join('  '));
}

let lastIo = '';
function showIo(io) {
  const key = JSON.stringify(io);
  if (key === lastIo) return;  // rebuilt only when something changed
  lastIo = key;
  const box = document.getElementById('io');
  box.textContent = '';
  box.appendChild(bits(io.boardDI, 'board DI'));
  box.appendChild(bits(io.boardDO, 'board DO'));
  box.appendChild(numbersLine(io.boardAI, 'board AI', 3));
  box.appendChild(numbersLine(io.boardAO, 'board AO', 3));
  box.appendChild(el('div', { class: 'io-row' }, 'tool power: ' + io.toolPower + ' V'));
  const pins = io.toolPinOutput.map((out, i) => (out ? 'out' : 'in') + '=' + io.toolPinLevel[i]);
  box.appendChild(el('div', { class: 'io-row' }, 'tool pins: ' + pins.join('  ')));
  box.appendChild(numbersLine(io.toolAI, 'tool AI', 3));
}

function fmt(v, digits) { return v === null ? '–' : v.toFixed(digits); }

function showState(s, tcp) {
  for (const [key] of FLAGS) {
    const chip = document.getElementById('flag-' + key);
    chip.classList.toggle('on', !!s.arm[key]);
    chip.dataset.on = s.arm[key] ? '1' : '0';
  }
  for (let i = 0; i < 6; ++i) {
    const cell = document.getElementById('joint-' + i);
    cell.textContent = fmt(s.joints[i], 4);
    cell.dataset.value = String(s.joints[i]);
    document.getElementById('joint-deg-' + i).textContent = s.joints[i] === null ? '' : (s.joints[i] * 180 / Math.PI).toFixed(2) + '°';
  }
  const p = s.tcp.position, r = s.tcp.rpy;
  [['x', p[0]], ['y', p[1]], ['z', p[2]], ['rx', r[0]], ['ry', r[1]], ['rz', r[2]]].forEach(([name, v]) => {
    const cell = document.getElementById('tcp-' + name);
    cell.textContent = fmt(v, 4);
    cell.dataset.value = String(v);
  });
  view.pageTcp = tcp;
  showIo(s.io);
}

function addEvents(events) {
  const list = document.getElementById('events');
  for (const e of events) {
    const item = el('li', { 'data-type': e.type, 'data-code': e.code, 'data-serial': e.serial });
    item.appendChild(el('span', { class: 'time' }, e.at.toFixed(2) + 's '));
    item.appendChild(el('span', { class: 'type' }, String(e.type)));
    item.appendChild(document.createTextNode(' code ' + e.code + ' '));
    item.appendChild(el('span', { class: 'text' }, e.text));  // textContent: the controller's text is never markup
    list.insertBefore(item, list.firstChild);
  }
  while (list.childNodes.length > EVENT_LIMIT) list.removeChild(list.lastChild);
}

// ---- Joint plot -------------------------------------------------------------------------------------------

const samples = [];  // {t, joints}
function plot() {
  const canvas = document.getElementById('plot');
  const ratio = window.devicePixelRatio || 1;
  const w = Math.floor(canvas.clientWidth * ratio), h = Math.floor(canvas.clientHeight * ratio);
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  const g = canvas.getContext('2d');
  g.clearRect(0, 0, w, h);
  if (samples.length === 0) return;
  const now = samples[samples.length - 1].t;
  let lo = -Math.PI, hi = Math.PI;
  for (const s of samples) for (const v of s.joints) if (v !== null) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
  const x = (t) => w * (1 - (now - t) / PLOT_SECONDS);
  const y = (v) => h - 4 - (h - 8) * (v - lo) / (hi - lo);
  g.strokeStyle = '#2b313a';
  g.lineWidth = 1;
  g.beginPath();
  g.moveTo(0, y(0)); g.lineTo(w, y(0));
  for (let s = 1; s < PLOT_SECONDS; ++s) { g.moveTo(x(now - s), 0); g.lineTo(x(now - s), h); }
  g.stroke();
  g.lineWidth = 1.5 * ratio;
  for (let j = 0; j < 6; ++j) {
    g.strokeStyle = JOINT_COLOURS[j];
    g.beginPath();
    samples.forEach((s, k) => (k === 0 ? g.moveTo(x(s.t), y(s.joints[j])) : g.lineTo(x(s.t), y(s.joints[j]))));
    g.stroke();
  }
}

// ---- Stream and frame loop --------------------------------------------------------------------------------

const stamps = [];  // times of the observations of the last two seconds
const frameTimes = [];
let dirty = false;
let lastPlot = 0;

let fresh = true;  // the first observation of a (re)connected stream carries the recent events again

function onObservation(s) {
  if (fresh) {
    // Start over: a restarted simulator counts its time and events from zero again.
    fresh = false;
    document.getElementById('events').textContent = '';
    samples.length = 0;
    stamps.length = 0;
  }
  // The stream's rate by the simulator's clock: the browser's own timing bunches messages when it is busy.
  stamps.push(s.t);
  while (stamps.length && stamps[0] < s.t - 2) stamps.shift();
  if (stamps.length > 1) view.streamHz = (stamps.length - 1) / (stamps[stamps.length - 1] - stamps[0]);
  view.messages += 1;
  view.latest = s;
  if (s.events.length) addEvents(s.events);
  if (s.path) {
    view.path = s.path;
    setPath(s.path, s.tcp.offset);
  }
  samples.push({ t: s.t, joints: s.joints });
  while (samples.length && samples[0].t < s.t - PLOT_SECONDS) samples.shift();
  dirty = true;
}

function frame(now) {
  frameTimes.push(now);
  while (frameTimes.length && frameTimes[0] < now - 1000) frameTimes.shift();
  view.fps = frameTimes.length;
  view.frames += 1;
  resize();
  if (view.latest && dirty) {
    const tcp = poseArm(view.latest);
    showState(view.latest, tcp);
    dirty = false;
  }
  // The plot spans 10 s: ten redraws a second move it smoothly enough, at a tenth of the cost.
  if (now - lastPlot >= 100) {
    lastPlot = now;
    plot();
  }
  const { camera, target } = scene;
  camera.position.set(target.x + scene.distance * Math.cos(scene.pitch) * Math.cos(scene.yaw),
                      target.y + scene.distance * Math.cos(scene.pitch) * Math.sin(scene.yaw),
                      target.z + scene.distance * Math.sin(scene.pitch));
  camera.lookAt(target);
  scene.renderer.render(scene.world, camera);
  document.getElementById('rates').textContent =
      view.fps + ' fps · ' + view.streamHz.toFixed(0) + ' Hz of ' + view.model.streamHz.toFixed(0) + ' Hz';
  requestAnimationFrame(frame);
}

function connect() {
  const stream = new EventSource('api/stream');
  const status = document.getElementById('connection');
  stream.onopen = () => {
    fresh = true;
    view.connected = true;
    status.textContent = 'live';
    status.classList.add('on');
  };
  stream.onerror = () => { view.connected = false; status.textContent = 'disconnected'; status.classList.remove('on'); };
  stream.onmessage = (e) => onObservation(JSON.parse(e.data));
}

async function main() {
  const response = await fetch('api/model');
  view.model = await response.json();
  document.getElementById('model').textContent =
      view.model.name + ' (model ' + view.model.model + '), controller ' + view.model.version;
  setupScene();
  setupPanels();
  buildArm(view.model.dh);
  connect();
  requestAnimationFrame(frame);
}

main().catch((e) => {
  document.getElementById('connection').textContent = 'error: ' + e.message;
  view.error = String(e);
});
