// The live view of ruko-sim: the arm in 3D from its DH table with the tool's travelled trail and a ghost of the
// target, its state, named I/O and events, the latest move's waypoints and a plot of the joints. It reads
// /api/model and /api/stream; when ruko-sim runs with --http-control it also sends the control channel's commands
// (emergency stop, inputs, events, reset, jog) to /api/control with the run's token, and only then.
'use strict';

const view = {
  model: null,
  latest: null,         // the latest observation
  frames: 0,            // animation frames drawn
  fps: 0,               // frames per second over the last second
  streamHz: 0,          // observations per second over the last two seconds of simulator time
  messages: 0,
  connected: false,
  offlineSince: null,   // performance.now() when the page saw the simulator go, null while connected
  trail: [],            // [t, x, y, z] of the TCP over the last TRAIL_SECONDS
  replies: [],          // the control replies, newest last: {line, status, text}
};
window.rukoView = view;  // for the browser test and the console

const PLOT_SECONDS = 10;
const TRAIL_SECONDS = 8;
const JOINT_COLOURS = ['#ff6b6b', '#ffb347', '#f4e04d', '#6bd47a', '#4dabf7', '#c77dff'];
const EVENT_LIMIT = 60;
const BACKGROUND = 0x15181d;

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
  renderer.setClearColor(BACKGROUND);
  const world = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(45, 1, 0.01, 50);
  camera.up.set(0, 0, 1);  // the arm's base frame has Z up

  world.add(new THREE.HemisphereLight(0xdde8ff, 0x303030, 0.9));
  const sun = new THREE.DirectionalLight(0xffffff, 0.7);
  sun.position.set(2, -1.5, 3);
  world.add(sun);

  Object.assign(scene, { canvas, renderer, world, camera, yaw: -0.9, pitch: 0.35, zoom: 1, fitDistance: 2,
                         target: new THREE.Vector3(0, 0, 0.3), redraw: true });
  setupOrbit(canvas);
}

// Drag to turn the camera about the arm, wheel to zoom, double-click to frame the arm again: the camera only,
// never the arm.
function setupOrbit(canvas) {
  let last = null;
  canvas.addEventListener('pointerdown', (e) => { last = [e.clientX, e.clientY]; canvas.setPointerCapture(e.pointerId); });
  canvas.addEventListener('pointerup', () => { last = null; });
  canvas.addEventListener('pointermove', (e) => {
    if (!last) return;
    scene.yaw -= (e.clientX - last[0]) * 0.01;
    scene.pitch = Math.max(-1.4, Math.min(1.4, scene.pitch + (e.clientY - last[1]) * 0.01));
    last = [e.clientX, e.clientY];
    scene.redraw = true;
  });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    scene.zoom = Math.max(0.15, Math.min(4, scene.zoom * Math.exp(e.deltaY * 0.001)));
    scene.redraw = true;
  }, { passive: false });
  canvas.addEventListener('dblclick', () => {
    Object.assign(scene, { yaw: -0.9, pitch: 0.35, zoom: 1, redraw: true });
  });
}

// Every point of the arm at every pose lies within this sphere about the shoulder. Joint 1 turns about the axis
// through the shoulder and joint 6 only spins the flange, so a grid over joints 2 to 5 finds the farthest frame;
// the tool and the housings' thickness are added to it.
function reachSphere(dh, toolLength, radius) {
  const centre = [0, 0, dh[18]];
  if (scene.armReach === undefined) {
    const steps = 12;
    let farthest = 0;
    const joints = [0, 0, 0, 0, 0, 0];
    for (let a = 0; a < steps; ++a) for (let b = 0; b < steps; ++b) for (let c = 0; c < steps; ++c) for (let d = 0; d < steps; ++d) {
      [joints[1], joints[2], joints[3], joints[4]] = [a, b, c, d].map((k) => -Math.PI + 2 * Math.PI * k / steps);
      for (const f of chain(dh, joints)) {
        farthest = Math.max(farthest, Math.hypot(f.t[0] - centre[0], f.t[1] - centre[1], f.t[2] - centre[2]),
                            Math.hypot(f.corner[0] - centre[0], f.corner[1] - centre[1], f.corner[2] - centre[2]));
      }
    }
    scene.armReach = farthest;
  }
  const reach = scene.armReach + toolLength + 1.4 * radius;
  return { centre: new THREE.Vector3(centre[0], centre[1], centre[2]), radius: Math.max(reach, dh[18] + radius) };
}

// The camera distance at which the reach sphere fills the narrower of the two fields of view.
function fitCamera() {
  const { camera } = scene;
  const vertical = camera.fov * Math.PI / 180;
  const horizontal = 2 * Math.atan(Math.tan(vertical / 2) * camera.aspect);
  const sphere = reachSphere(view.model.dh, scene.toolLength || 0, scene.radius);
  scene.target.copy(sphere.centre);
  scene.fitDistance = 1.04 * sphere.radius / Math.sin(Math.min(vertical, horizontal) / 2);
  view.reach = sphere.radius;
  scene.redraw = true;
}

// The links and joint housings of an arm: the arm itself, or (translucent) its ghost at the target.
function armMeshes(linkMaterial, jointMaterial, radius) {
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
  return { links, housings };
}

// A line whose vertices fade from the background (old) to its colour (new).
function fadingLine(capacity, opacity) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(3 * capacity), 3));
  geometry.setAttribute('color', new THREE.BufferAttribute(new Float32Array(3 * capacity), 3));
  geometry.setDrawRange(0, 0);
  const material = new THREE.LineBasicMaterial({ vertexColors: true, transparent: opacity < 1, opacity });
  const line = new THREE.Line(geometry, material);
  line.frustumCulled = false;
  scene.world.add(line);
  return line;
}

function buildArm(dh) {
  const reach = Math.abs(dh[14]) + Math.abs(dh[15]) + dh[18] + dh[22] + dh[23];
  const radius = Math.max(0.018, reach * 0.035);
  scene.radius = radius;
  const arm = armMeshes(new THREE.MeshStandardMaterial({ color: 0xb9c3cf, metalness: 0.2, roughness: 0.5 }),
                        new THREE.MeshStandardMaterial({ color: 0x4d86c7, metalness: 0.2, roughness: 0.4 }), radius);
  const ghostMaterial = new THREE.MeshBasicMaterial({ color: 0x7fd1ff, transparent: true, opacity: 0.22, depthWrite: false });
  const ghost = armMeshes(ghostMaterial, ghostMaterial, radius);
  ghost.tcp = new THREE.Mesh(new THREE.SphereBufferGeometry(radius * 0.6, 16, 12), ghostMaterial);
  scene.world.add(ghost.tcp);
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

  // The latest move's waypoints: a polyline, its shadow on the floor and a drop line from each point to it, so
  // that the path reads in depth from any angle.
  const pathGeometry = new THREE.BufferGeometry();
  pathGeometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(3 * 64), 3));
  pathGeometry.setDrawRange(0, 0);
  const path = new THREE.Line(pathGeometry, new THREE.LineBasicMaterial({ color: 0xffd24d }));
  const shadowGeometry = new THREE.BufferGeometry();
  shadowGeometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(3 * 64), 3));
  shadowGeometry.setDrawRange(0, 0);
  const pathShadow = new THREE.Line(shadowGeometry, new THREE.LineBasicMaterial({ color: 0x6b5a22 }));
  const dropGeometry = new THREE.BufferGeometry();
  dropGeometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(6 * 64), 3));
  dropGeometry.setDrawRange(0, 0);
  const drops = new THREE.LineSegments(dropGeometry, new THREE.LineBasicMaterial({ color: 0x6b5a22 }));
  [path, pathShadow, drops].forEach((line) => { line.frustumCulled = false; });
  const waypointGeometry = new THREE.SphereBufferGeometry(radius * 0.45, 12, 8);
  const waypointMaterial = new THREE.MeshBasicMaterial({ color: 0xffd24d });
  const waypoints = [];
  for (let k = 0; k < 64; ++k) {
    const mesh = new THREE.Mesh(waypointGeometry, waypointMaterial);
    mesh.visible = false;
    scene.world.add(mesh);
    waypoints.push(mesh);
  }
  scene.world.add(path, pathShadow, drops);

  const trailCapacity = Math.ceil(TRAIL_SECONDS * Math.max(60, view.model.streamHz)) + 8;
  const trail = fadingLine(trailCapacity, 1);
  const trailShadow = fadingLine(trailCapacity, 0.45);
  Object.assign(scene, { links: arm.links, housings: arm.housings, ghost, flange, tcpAxes, tcp, pathGeometry,
                         shadowGeometry, dropGeometry, waypoints, trail, trailShadow, trailCapacity });
  fitCamera();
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

// Places the links and housings of `meshes` at these joints; returns the frames and the TCP.
function poseMeshes(meshes, joints, offset) {
  const frames = chain(view.model.dh, joints);
  for (let i = 1; i <= 6; ++i) {
    placeCylinder(meshes.links[2 * (i - 1)], frames[i - 1].t, frames[i].corner);
    placeCylinder(meshes.links[2 * (i - 1) + 1], frames[i].corner, frames[i].t);
    // A housing lies along its joint's Z axis.
    const z = [frames[i].R[2], frames[i].R[5], frames[i].R[8]];
    const h = meshes.housings[i - 1];
    h.visible = true;
    h.position.set(frames[i].t[0], frames[i].t[1], frames[i].t[2]);
    h.quaternion.setFromUnitVectors(Y, new THREE.Vector3(z[0], z[1], z[2]));
  }
  const tcp = tcpOf(frames, offset);
  placeCylinder(meshes.links[12], frames[6].t, tcp);
  return { frames, tcp };
}

function showMeshes(meshes, visible) {
  meshes.links.forEach((m) => { if (!visible) m.visible = false; });
  meshes.housings.forEach((m) => { m.visible = visible; });
}

function poseArm(state) {
  const { frames, tcp } = poseMeshes(scene, state.joints, state.tcp.offset);
  scene.flange.matrix.copy(matrixOf(frames[6].R, frames[6].t));
  scene.tcpAxes.matrix.copy(matrixOf(frames[6].R, tcp));
  scene.tcp.position.set(tcp[0], tcp[1], tcp[2]);
  const toolLength = Math.hypot(state.tcp.offset[0], state.tcp.offset[1], state.tcp.offset[2]);
  if (toolLength !== scene.toolLength) {
    scene.toolLength = toolLength;
    fitCamera();
  }
  // The ghost: where the arm is heading while a move runs or waits paused.
  const path = view.path;
  const heading = (state.arm.moving || state.arm.paused) && path && path.length > 1;
  showMeshes(scene.ghost, heading);
  scene.ghost.tcp.visible = heading;
  view.ghostVisible = heading;
  if (heading) {
    const target = poseMeshes(scene.ghost, path[path.length - 1], state.tcp.offset);
    scene.ghost.tcp.position.set(target.tcp[0], target.tcp[1], target.tcp[2]);
    view.ghostTcp = target.tcp;
  }
  return tcp;
}

function setPath(path, offset) {
  const positions = scene.pathGeometry.attributes.position;
  const shadow = scene.shadowGeometry.attributes.position;
  const drops = scene.dropGeometry.attributes.position;
  const n = Math.min(path.length, positions.count);
  for (let k = 0; k < n; ++k) {
    const p = tcpOf(chain(view.model.dh, path[k]), offset);
    positions.setXYZ(k, p[0], p[1], p[2]);
    shadow.setXYZ(k, p[0], p[1], 0.001);
    drops.setXYZ(2 * k, p[0], p[1], p[2]);
    drops.setXYZ(2 * k + 1, p[0], p[1], 0.001);
    scene.waypoints[k].position.set(p[0], p[1], p[2]);
  }
  scene.waypoints.forEach((mesh, k) => { mesh.visible = k > 0 && k < n; });  // the start is no waypoint
  [[scene.pathGeometry, n], [scene.shadowGeometry, n], [scene.dropGeometry, 2 * n]].forEach(([g, count]) => {
    g.attributes.position.needsUpdate = true;
    g.setDrawRange(0, count);
  });
  view.pathPoints = n;
  view.mostPathPoints = Math.max(view.mostPathPoints || 0, n);  // for the browser test: no move's path is missed
}

// The trail of the TCP: appended per observation, faded by age, cut at TRAIL_SECONDS.
function addTrailPoint(t, p) {
  const trail = view.trail;
  const last = trail[trail.length - 1];
  if (last && Math.hypot(p[0] - last[1], p[1] - last[2], p[2] - last[3]) < 1e-5) {
    last[0] = t;  // at rest: the newest point only moves on in time
  } else {
    trail.push([t, p[0], p[1], p[2]]);
  }
  while (trail.length && (trail[0][0] < t - TRAIL_SECONDS || trail.length > scene.trailCapacity)) trail.shift();
}

const background = new THREE.Color(BACKGROUND);
const trailColour = new THREE.Color(0x3ddc97);
const mixed = new THREE.Color();
function drawTrail(now) {
  const trail = view.trail;
  for (const [line, flat] of [[scene.trail, false], [scene.trailShadow, true]]) {
    const positions = line.geometry.attributes.position;
    const colours = line.geometry.attributes.color;
    trail.forEach(([t, x, y, z], k) => {
      positions.setXYZ(k, x, y, flat ? 0.001 : z);
      const fresh = Math.max(0, 1 - (now - t) / TRAIL_SECONDS);
      mixed.copy(background).lerp(trailColour, fresh * fresh * (flat ? 0.6 : 1));
      colours.setXYZ(k, mixed.r, mixed.g, mixed.b);
    });
    positions.needsUpdate = true;
    colours.needsUpdate = true;
    line.geometry.setDrawRange(0, trail.length);
  }
}

function resize() {
  const { canvas, renderer, camera } = scene;
  const w = canvas.clientWidth, h = canvas.clientHeight;
  if (canvas.width !== Math.floor(w * renderer.getPixelRatio()) || canvas.height !== Math.floor(h * renderer.getPixelRatio())) {
    renderer.setSize(w, h, false);
    camera.aspect = w / Math.max(1, h);
    camera.updateProjectionMatrix();
    fitCamera();
  }
}

// ---- Panels ------------------------------------------------------------------------------------------------

const FLAGS = [['powered', 'powered'], ['started', 'started'], ['moving', 'moving'], ['paused', 'paused'],
               ['stopped', 'stopped'], ['collision', 'collision'], ['emergencyStop', 'emergency stop'],
               ['brakeReleased', 'brake released'], ['attached', 'arm attached']];
const ALERTS = new Set(['collision', 'emergencyStop']);

function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const k in attrs || {}) e.setAttribute(k, attrs[k]);
  if (text !== undefined) e.textContent = text;
  return e;
}

function setupPanels() {
  const flags = document.getElementById('flags');
  for (const [key, label] of FLAGS) {
    flags.appendChild(el('span', { id: 'flag-' + key, class: 'chip' + (ALERTS.has(key) ? ' alert' : '') }, label));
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

// ---- I/O: inputs and outputs apart, each by its name; with the controls on, inputs are set from here ------------

const ioCells = [];  // {kind, index, el, value, show?}: updated in place, so a slider in use is never rebuilt

function digitalCell(box, kind, index, name, settable) {
  const cell = el(settable ? 'button' : 'span', { class: 'io-bit', 'data-name': name, 'data-kind': kind, 'data-index': index,
                                                  title: name + (settable ? ': click to switch' : '') });
  cell.appendChild(el('span', { class: 'io-name' }, name));
  const value = el('b', {}, '0');
  cell.appendChild(value);
  box.appendChild(cell);
  ioCells.push({ kind, index, el: cell, value });
  return cell;
}

function analogCell(box, kind, index, name, settable) {
  const row = el('div', { class: 'io-analog', 'data-name': name, 'data-kind': kind, 'data-index': index });
  row.appendChild(el('span', { class: 'io-name' }, name));
  const value = el('b', {}, '0.000');
  let slider = null;
  if (settable) {
    slider = el('input', { type: 'range', min: '0', max: '10', step: '0.01', value: '0', title: name + ' (V)' });
    const command = kind === 'boardAI' ? 'ai' : 'tool-ai';
    let lastSent = 0;
    slider.addEventListener('input', () => {  // while dragged, at most ten commands a second
      if (performance.now() - lastSent < 100) return;
      lastSent = performance.now();
      sendControl(command + ' ' + index + ' ' + slider.value);
    });
    slider.addEventListener('change', () => sendControl(command + ' ' + index + ' ' + slider.value));
    row.appendChild(slider);
  }
  row.appendChild(value);
  box.appendChild(row);
  ioCells.push({ kind, index, el: row, value, slider });
}

function group(parent, title, open) {
  if (open === undefined) {
    const box = el('div', { class: 'io-group' });
    box.appendChild(el('div', { class: 'io-title' }, title));
    parent.appendChild(box);
    return box;
  }
  const details = el('details', open ? { open: '' } : {});
  details.appendChild(el('summary', { class: 'io-title' }, title));
  parent.appendChild(details);
  return details;
}

function buildIo(io) {
  const controls = view.model.controls;
  const inputs = document.getElementById('inputs');
  const outputs = document.getElementById('outputs');
  const userDI = group(inputs, 'user DI');
  const controllerDI = group(inputs, 'controller DI (safety, configurable, linkage)', false);
  io.boardDI.forEach((v, addr) => {
    const cell = digitalCell(addr >= IO_NAMES.userDIFrom ? userDI : controllerDI, 'boardDI', addr, IO_NAMES.boardDI[addr], controls);
    if (controls) cell.addEventListener('click', () => sendControl('di ' + addr + ' ' + (view.latest.io.boardDI[addr] ? 0 : 1)));
  });
  const analogIn = group(inputs, 'analog inputs (V)');
  io.boardAI.forEach((v, i) => analogCell(analogIn, 'boardAI', i, IO_NAMES.boardAI[i] || 'AI' + i, controls));
  const toolIn = group(inputs, 'tool inputs');
  io.toolPinLevel.forEach((v, pin) => {
    const cell = digitalCell(toolIn, 'toolPinIn', pin, IO_NAMES.toolPin[pin], controls);
    if (controls) cell.addEventListener('click', () => sendControl('tool-di ' + pin + ' ' + (view.latest.io.toolPinLevel[pin] ? 0 : 1)));
  });
  io.toolAI.forEach((v, i) => analogCell(toolIn, 'toolAI', i, IO_NAMES.toolAI[i] || 'T_AI' + i, controls));

  const userDO = group(outputs, 'user DO');
  const controllerDO = group(outputs, 'controller DO', false);
  io.boardDO.forEach((v, addr) => digitalCell(addr >= IO_NAMES.userDOFrom ? userDO : controllerDO, 'boardDO', addr, IO_NAMES.boardDO[addr], false));
  const analogOut = group(outputs, 'analog outputs');
  io.boardAO.forEach((v, i) => analogCell(analogOut, 'boardAO', i, IO_NAMES.boardAO[i] || 'AO' + i, false));
  const toolOut = group(outputs, 'tool outputs');
  io.toolPinLevel.forEach((v, pin) => digitalCell(toolOut, 'toolPinOut', pin, IO_NAMES.toolPin[pin], false));
  toolOut.appendChild(el('div', { id: 'tool-power', class: 'io-analog' }));
}

let lastIo = '';
function showIo(io) {
  const key = JSON.stringify(io);
  if (key === lastIo) return;  // updated only when something changed
  if (!ioCells.length) buildIo(io);
  lastIo = key;
  for (const cell of ioCells) {
    let v;
    if (cell.kind === 'toolPinIn' || cell.kind === 'toolPinOut') {
      // A tool pin is an input or an output as configured: it shows in its own list only.
      const output = !!io.toolPinOutput[cell.index];
      cell.el.hidden = output !== (cell.kind === 'toolPinOut');
      if (cell.el.tagName === 'BUTTON') cell.el.disabled = output;
      v = io.toolPinLevel[cell.index];
    } else {
      v = io[cell.kind][cell.index];
    }
    if (cell.slider) {
      cell.value.textContent = v === null ? '–' : v.toFixed(3);
      if (document.activeElement !== cell.slider) cell.slider.value = String(v);
    } else {
      cell.value.textContent = String(v);
      cell.el.classList.toggle('on', !!v);
    }
    cell.el.dataset.value = String(v);
  }
  document.getElementById('tool-power').textContent = 'tool power: ' + io.toolPower + ' V';
}

function fmt(v, digits) { return v === null ? '–' : v.toFixed(digits); }

function showState(s) {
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
  showIo(s.io);
  if (view.model.controls) showControlState(s);
}

function addEvents(events) {
  const list = document.getElementById('events');
  for (const e of events) {
    const name = eventName(e.type);
    const item = el('li', { 'data-type': e.type, 'data-code': e.code, 'data-serial': e.serial, 'data-name': name });
    item.appendChild(el('span', { class: 'time' }, e.at.toFixed(2) + 's '));
    item.appendChild(el('span', { class: 'type' }, String(e.type)));
    item.appendChild(el('span', { class: 'name' }, ' ' + name));
    item.appendChild(document.createTextNode(' code ' + e.code + ' '));
    item.appendChild(el('span', { class: 'text' }, e.text));  // textContent: the controller's text is never markup
    list.insertBefore(item, list.firstChild);
  }
  while (list.childNodes.length > EVENT_LIMIT) list.removeChild(list.lastChild);
}

// ---- Controls (ruko-sim --http-control): each is one line of the control channel --------------------------------

async function sendControl(line) {
  const entry = { line, status: 0, text: '' };
  try {
    const response = await fetch('api/control', {
      method: 'POST', headers: { 'X-Ruko-Token': view.model.token, 'Content-Type': 'text/plain' }, body: line });
    entry.status = response.status;
    entry.text = (await response.text()).trim();
  } catch (e) {
    entry.text = 'error ' + e.message;
  }
  view.replies.push(entry);
  if (view.replies.length > 50) view.replies.shift();
  const reply = document.getElementById('control-reply');
  reply.textContent = line + ' → ' + entry.text;
  reply.classList.toggle('error', entry.status !== 200);
  return entry;
}
window.rukoControl = sendControl;

// A jog repeats while its button is held (each jog lasts longer than the pause between them, so the joint moves
// on smoothly) and ends when it is let go, the pointer leaves, or the simulator refuses it.
function jogButton(joint, sign) {
  const button = el('button', { class: 'jog', 'data-joint': joint, 'data-sign': sign, title: 'hold to jog J' + joint }, sign === '+' ? '+' : '−');
  let timer = null;
  const stop = () => { if (timer) clearInterval(timer); timer = null; };
  const once = async () => {
    const reply = await sendControl('jog ' + joint + ' ' + sign);
    if (reply.status !== 200) stop();
  };
  button.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    stop();
    once();
    timer = setInterval(once, 100);
  });
  for (const end of ['pointerup', 'pointerleave', 'pointercancel', 'blur']) button.addEventListener(end, stop);
  return button;
}

function setupControls() {
  const box = document.getElementById('controls');
  if (!view.model.controls) {
    box.remove();
    return;
  }
  box.hidden = false;
  const row = el('div', { class: 'control-row' });
  const estop = el('button', { id: 'estop', class: 'estop' }, 'EMERGENCY STOP');
  estop.addEventListener('click', () => sendControl(view.latest && view.latest.arm.emergencyStop ? 'estop release' : 'estop'));
  const reset = el('button', { id: 'reset', title: 'the simulator back to its start state' }, 'Reset');
  reset.addEventListener('click', () => sendControl('reset'));
  row.append(estop, reset);
  box.appendChild(row);

  const jog = el('div', { class: 'jog-grid', title: 'hold: the joint moves at 0.2 rad/s; refused while a program moves the arm' });
  for (let j = 1; j <= 6; ++j) {
    const cell = el('span', { class: 'jog-cell' });
    cell.appendChild(jogButton(j, '-'));
    cell.appendChild(el('span', { style: 'color:' + JOINT_COLOURS[j - 1] }, 'J' + j));
    cell.appendChild(jogButton(j, '+'));
    jog.appendChild(cell);
  }
  box.appendChild(jog);

  const raise = el('div', { class: 'control-row' });
  const select = el('select', { id: 'raise-type', title: 'the event to raise' });
  for (const type of RAISABLE_EVENTS) select.appendChild(el('option', { value: String(type) }, type + ' ' + eventName(type)));
  const code = el('input', { id: 'raise-code', type: 'number', value: '0', title: 'event code', class: 'code' });
  const text = el('input', { id: 'raise-text', type: 'text', placeholder: 'text', value: '' });
  const button = el('button', { id: 'raise' }, 'Raise');
  button.addEventListener('click', () => {
    const words = ['event', select.value, String(parseInt(code.value, 10) || 0)];
    const extra = text.value.replace(/[\r\n]+/g, ' ').trim();
    sendControl(words.join(' ') + (extra ? ' ' + extra : ''));
  });
  raise.append(select, code, text, button);
  box.appendChild(raise);
  box.appendChild(el('div', { id: 'control-reply', class: 'reply' }, 'inputs: click a DI in the I/O panel, drag an AI'));
}

function showControlState(s) {
  const estop = document.getElementById('estop');
  const pressed = !!s.arm.emergencyStop;
  estop.textContent = pressed ? 'Release emergency stop' : 'EMERGENCY STOP';
  estop.classList.toggle('pressed', pressed);
  // The jog is the simulator's to refuse; the page only shows when it would.
  const jogReady = s.arm.started && s.arm.powered && s.arm.brakeReleased && !pressed && !s.arm.paused;
  document.querySelectorAll('button.jog').forEach((b) => { b.classList.toggle('idle', !jogReady); });
}

// ---- Joint plot: the last 10 s, a y-axis in radians and the joint range shaded -------------------------------------

const samples = [];  // {t, joints}
function plot() {
  const canvas = document.getElementById('plot');
  const ratio = window.devicePixelRatio || 1;
  const w = Math.floor(canvas.clientWidth * ratio), h = Math.floor(canvas.clientHeight * ratio);
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  const g = canvas.getContext('2d');
  g.clearRect(0, 0, w, h);
  if (samples.length === 0 || !view.latest) return;
  const range = view.latest.range;
  const now = samples[samples.length - 1].t;
  let lo = Math.min(...range.min) - 0.25, hi = Math.max(...range.max) + 0.25;
  for (const s of samples) for (const v of s.joints) if (v !== null) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
  const left = 40 * ratio, pad = 6 * ratio;
  const x = (t) => left + (w - left) * (1 - (now - t) / PLOT_SECONDS);
  const y = (v) => h - pad - (h - 2 * pad) * (v - lo) / (hi - lo);
  // The joint range: the band every joint may use, and each joint's own limits where they differ from it.
  const common = [Math.max(...range.min), Math.min(...range.max)];
  g.fillStyle = 'rgba(77, 134, 199, 0.10)';
  g.fillRect(left, y(common[1]), w - left, y(common[0]) - y(common[1]));
  g.setLineDash([4 * ratio, 4 * ratio]);
  g.lineWidth = ratio;
  for (let j = 0; j < 6; ++j) {
    g.strokeStyle = range.min[j] === common[0] && range.max[j] === common[1] ? '#4d86c7' : JOINT_COLOURS[j];
    g.beginPath();
    g.moveTo(left, y(range.min[j])); g.lineTo(w, y(range.min[j]));
    g.moveTo(left, y(range.max[j])); g.lineTo(w, y(range.max[j]));
    g.stroke();
  }
  g.setLineDash([]);
  // Grid and y-axis: a line per radian, labelled.
  g.strokeStyle = '#2b313a';
  g.fillStyle = '#8b95a3';
  g.font = (11 * ratio) + 'px system-ui, sans-serif';
  g.textAlign = 'right';
  g.textBaseline = 'middle';
  g.beginPath();
  for (let v = Math.ceil(lo); v <= Math.floor(hi); ++v) {
    g.moveTo(left, y(v)); g.lineTo(w, y(v));
    g.fillText((v < 0 ? '−' : '') + Math.abs(v), left - 6 * ratio, y(v));
  }
  for (let s = 1; s < PLOT_SECONDS; ++s) { g.moveTo(x(now - s), 0); g.lineTo(x(now - s), h); }
  g.stroke();
  g.save();
  g.translate(11 * ratio, h / 2);
  g.rotate(-Math.PI / 2);
  g.textAlign = 'center';
  g.fillText('rad', 0, 0);
  g.restore();
  g.lineWidth = 1.5 * ratio;
  for (let j = 0; j < 6; ++j) {
    g.strokeStyle = JOINT_COLOURS[j];
    g.beginPath();
    samples.forEach((s, k) => (k === 0 ? g.moveTo(x(s.t), y(s.joints[j])) : g.lineTo(x(s.t), y(s.joints[j]))));
    g.stroke();
  }
  view.plotAxis = { lo, hi, band: common };
}

// ---- Stream and frame loop --------------------------------------------------------------------------------

const stamps = [];  // times of the observations of the last two seconds
const frameTimes = [];
let dirty = false;
let panelsDirty = false;
let lastPanels = 0;
let lastPlot = 0;
let lastTrailFade = 0;
let lastMessageAt = 0;

let fresh = true;  // the first observation of a (re)connected stream carries the recent events again

function onObservation(s) {
  lastMessageAt = performance.now();
  if (view.offlineSince !== null) setOnline();
  if (fresh) {
    // Start over: a restarted simulator counts its time and events from zero again.
    fresh = false;
    document.getElementById('events').textContent = '';
    samples.length = 0;
    stamps.length = 0;
    view.trail.length = 0;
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

// The simulator is gone (its stream ended or went silent): every state greys out and the header says so, until
// a stream runs again.
function setOffline(why) {
  if (view.offlineSince === null) view.offlineSince = performance.now();
  view.connected = false;
  document.body.classList.add('offline');
  const status = document.getElementById('connection');
  status.textContent = 'disconnected: ' + why;
  status.classList.remove('on');
  status.classList.add('lost');
  scene.redraw = true;
}

function setOnline() {
  view.offlineSince = null;
  view.connected = true;
  document.body.classList.remove('offline');
  const status = document.getElementById('connection');
  status.textContent = 'live';
  status.classList.remove('lost');
  status.classList.add('on');
}

function frame(now) {
  frameTimes.push(now);
  while (frameTimes.length && frameTimes[0] < now - 1000) frameTimes.shift();
  view.fps = frameTimes.length;
  view.frames += 1;
  resize();
  // A stream that says nothing for three of its ticks (and at least a second) has lost its simulator.
  if (view.connected && lastMessageAt && now - lastMessageAt > Math.max(1000, 3000 / view.model.streamHz)) {
    setOffline('the simulator stopped answering');
  }
  if (view.latest && dirty) {
    const tcp = poseArm(view.latest);
    addTrailPoint(view.latest.t, tcp);
    view.pageTcp = tcp;
    dirty = false;
    panelsDirty = true;
    scene.redraw = true;
  }
  // The numbers and lists follow at 20 Hz: faster than anyone reads them, and each update costs the page a layout.
  if (panelsDirty && now - lastPanels >= 50) {
    lastPanels = now;
    panelsDirty = false;
    showState(view.latest);
  }
  // The trail fades with time even while the arm rests: ten times a second is smooth enough.
  if (view.latest && (scene.redraw || (view.trail.length > 1 && now - lastTrailFade >= 100))) {
    lastTrailFade = now;
    drawTrail(view.latest.t);
    scene.redraw = true;
  }
  // The plot spans 10 s: ten redraws a second move it smoothly enough, at a tenth of the cost.
  if (now - lastPlot >= 100) {
    lastPlot = now;
    plot();
  }
  if (scene.redraw) {  // only what changed is drawn again: a resting arm costs the GL nothing
    scene.redraw = false;
    const { camera, target } = scene;
    const distance = scene.fitDistance * scene.zoom;
    camera.position.set(target.x + distance * Math.cos(scene.pitch) * Math.cos(scene.yaw),
                        target.y + distance * Math.cos(scene.pitch) * Math.sin(scene.yaw),
                        target.z + distance * Math.sin(scene.pitch));
    camera.lookAt(target);
    scene.renderer.render(scene.world, camera);
    view.renders = (view.renders || 0) + 1;
  }
  document.getElementById('rates').textContent =
      view.fps + ' fps · ' + view.streamHz.toFixed(0) + ' Hz of ' + view.model.streamHz.toFixed(0) + ' Hz';
  requestAnimationFrame(frame);
}

function connect() {
  const stream = new EventSource('api/stream');
  stream.onopen = async () => {
    fresh = true;
    // A simulator started anew has a new control token (and maybe another arm): take its model again.
    if (view.offlineSince !== null) {
      try {
        const model = await (await fetch('api/model')).json();
        if (JSON.stringify(model.dh) !== JSON.stringify(view.model.dh) || model.controls !== view.model.controls) {
          location.reload();
          return;
        }
        view.model = model;
      } catch (e) {
        return;  // gone again: the stream's error says so
      }
    }
    setOnline();
  };
  stream.onerror = () => setOffline(stream.readyState === EventSource.CLOSED ? 'the stream was refused' : 'the simulator is gone');
  stream.onmessage = (e) => onObservation(JSON.parse(e.data));
}

async function main() {
  const response = await fetch('api/model');
  view.model = await response.json();
  document.getElementById('model').textContent =
      view.model.name + ' (model ' + view.model.model + '), controller ' + view.model.version;
  document.getElementById('mode').textContent = view.model.controls ? 'controls on' : 'observes only';
  document.getElementById('mode').classList.toggle('controls', !!view.model.controls);
  setupScene();
  setupPanels();
  setupControls();
  buildArm(view.model.dh);
  connect();
  requestAnimationFrame(frame);
}

main().catch((e) => {
  document.getElementById('connection').textContent = 'error: ' + e.message;
  view.error = String(e);
});
