// The page of talvex web: one canvas that shows the PC's screen pixel for pixel, scaled by whole
// numbers to the 4 : 3 that fits the window; keys go to the server as the browser names them.
//
// Flow: WebSocket binary message (the changed rectangle, the palette, the cursor) -> `pixels`
// (colour indices) -> `image` at the scaled size -> the canvas; the cursor is drawn over it and
// blinks here. Text messages: {session}, {title}, {jobs}, {end}, {refused}.
'use strict';

(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const area = document.getElementById('area');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const blinkMs = 267; // the adapter's cursor: 16 frames on, 16 off at 60 Hz

  const screen = {
    width: 0, height: 0, pixels: null, palette: new Uint32Array(16), rgb: [],
    cursor: { on: false, x: 0, y: 0, w: 0, h: 0, colour: 7 },
  };
  let scale = { x: 1, y: 1 };
  let image = null;
  let view = null;
  let cursorShown = true;
  let session = '';
  let over = false;
  let keyAt = 0;
  // For tests and measurements: updates drawn, and the time from each key to the picture after it.
  const stats = { updates: 0, keyToPicture: [] };
  window.talvexPage = stats;

  // The window display's rule: whole-number scales per axis; within 10 % of 4 : 3 the largest
  // picture wins, outside it the truest one.
  function bestScale(width, height, areaW, areaH) {
    const monitor = 4 / 3, tolerance = 0.10;
    let best = { x: 1, y: 1 }, bestError = 1e9, bestArea = 0;
    const maxX = Math.max(1, Math.floor(areaW / Math.max(1, width)));
    const maxY = Math.max(1, Math.floor(areaH / Math.max(1, height)));
    for (let sx = 1; sx <= maxX; ++sx) {
      for (let sy = 1; sy <= maxY; ++sy) {
        const error = Math.abs(Math.log((sx * width) / (sy * height) / monitor));
        const size = sx * width * sy * height;
        const within = error <= tolerance, bestWithin = bestError <= tolerance;
        const better = within ? (!bestWithin || size > bestArea)
          : (!bestWithin && (error < bestError - 1e-9 || (error < bestError + 1e-9 && size > bestArea)));
        if (better) { best = { x: sx, y: sy }; bestError = error; bestArea = size; }
      }
    }
    return best;
  }
  window.talvexBestScale = bestScale;

  // Paints the rectangle (in the PC's pixels) into the image and onto the canvas.
  function paint(x, y, w, h) {
    if (!image || w <= 0 || h <= 0) return;
    const W = canvas.width, sx = scale.x, sy = scale.y;
    for (let py = y; py < y + h; ++py) {
      for (let px = x; px < x + w; ++px) {
        const colour = screen.palette[screen.pixels[py * screen.width + px] & 15];
        for (let dy = 0; dy < sy; ++dy) {
          const at = (py * sy + dy) * W + px * sx;
          for (let dx = 0; dx < sx; ++dx) view[at + dx] = colour;
        }
      }
    }
    context.putImageData(image, 0, 0, x * sx, y * sy, w * sx, h * sy);
  }

  function cursorRect() {
    const c = screen.cursor;
    return [c.x * scale.x, c.y * scale.y, c.w * scale.x, c.h * scale.y];
  }

  function drawCursor() {
    const c = screen.cursor;
    if (!c.on || !image) return;
    if (cursorShown) {
      context.fillStyle = screen.rgb[c.colour & 15];
      context.fillRect(...cursorRect());
    } else {
      const [x, y, w, h] = cursorRect();
      context.putImageData(image, 0, 0, x, y, w, h);
    }
  }

  function fit() {
    if (!screen.width) return;
    const ratio = window.devicePixelRatio || 1;
    const s = bestScale(screen.width, screen.height, Math.floor(area.clientWidth * ratio),
      Math.floor(area.clientHeight * ratio));
    const width = screen.width * s.x, height = screen.height * s.y;
    if (s.x !== scale.x || s.y !== scale.y || canvas.width !== width || canvas.height !== height) {
      scale = s;
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      view = new Uint32Array(image.data.buffer);
      paint(0, 0, screen.width, screen.height);
      drawCursor();
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
  }

  function update(data) {
    const bytes = new Uint8Array(data);
    const u16 = (at) => bytes[at] | (bytes[at + 1] << 8);
    if (bytes.length < 71 || bytes[0] !== 0x46) return;
    const width = u16(1), height = u16(3), x = u16(5), y = u16(7), w = u16(9), h = u16(11);
    if (bytes.length !== 71 + w * h || x + w > width || y + h > height) return;
    // The old cursor goes before anything changes under it.
    if (screen.cursor.on && image) {
      const [cx, cy, cw, ch] = cursorRect();
      context.putImageData(image, 0, 0, cx, cy, cw, ch);
    }
    let whole = width !== screen.width || height !== screen.height;
    if (whole) {
      screen.width = width;
      screen.height = height;
      screen.pixels = new Uint8Array(width * height);
      scale = { x: 0, y: 0 };
    }
    for (let i = 0; i < 16; ++i) {
      const r = bytes[13 + 3 * i], g = bytes[14 + 3 * i], b = bytes[15 + 3 * i];
      const value = ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
      if (screen.palette[i] !== value) whole = true;
      screen.palette[i] = value;
      screen.rgb[i] = `rgb(${r},${g},${b})`;
    }
    screen.cursor = { on: bytes[61] !== 0, x: u16(62), y: u16(64), w: u16(66), h: u16(68),
      colour: bytes[70] };
    for (let row = 0; row < h; ++row)
      screen.pixels.set(bytes.subarray(71 + row * w, 71 + (row + 1) * w), (y + row) * width + x);
    if (scale.x === 0) fit();
    else if (whole) paint(0, 0, width, height);
    else paint(x, y, w, h);
    cursorShown = true;
    restartBlink();
    drawCursor();
    stats.updates += 1;
    if (keyAt) {
      stats.keyToPicture.push(performance.now() - keyAt);
      if (stats.keyToPicture.length > 10000) stats.keyToPicture.shift();
      keyAt = 0;
    }
  }

  let blinkTimer = 0;
  function restartBlink() {
    clearInterval(blinkTimer);
    blinkTimer = setInterval(() => {
      if (!screen.cursor.on) return;
      cursorShown = !cursorShown;
      drawCursor();
    }, blinkMs);
  }

  function showJobs(jobs) {
    const list = document.getElementById('jobs');
    list.replaceChildren();
    for (const name of jobs) {
      const link = document.createElement('a');
      link.href = `job/${encodeURIComponent(session)}/${encodeURIComponent(name)}?token=${encodeURIComponent(token)}`;
      link.download = name;
      link.textContent = name;
      list.append(link);
    }
  }

  function end(text) {
    over = true;
    clearInterval(blinkTimer);
    document.getElementById('message-text').textContent = text;
    document.getElementById('message').hidden = false;
  }

  function take(message) {
    if ('session' in message) session = message.session;
    if ('title' in message) {
      document.title = message.title;
      document.getElementById('title').textContent = message.title;
    }
    if ('jobs' in message) showJobs(message.jobs);
    if ('end' in message) end(message.end);
    if ('refused' in message) {
      end(message.refused);
      document.getElementById('again').textContent = 'Try again';
    }
  }

  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  const socket = new WebSocket(`${scheme}${location.host}/session?token=${encodeURIComponent(token)}`);
  socket.binaryType = 'arraybuffer';
  socket.onmessage = (event) => {
    if (typeof event.data === 'string') take(JSON.parse(event.data));
    else update(event.data);
  };
  socket.onclose = () => { if (!over) end('The connection to the server is lost.'); };

  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
    'NumLock', 'ScrollLock', 'Fn', 'Dead', 'Process', 'Unidentified']);
  document.addEventListener('keydown', (event) => {
    if (event.isComposing || modifierKeys.has(event.key)) return;
    // The desktop's own shortcuts (with the Windows or Command key) stay the desktop's.
    if (event.metaKey) return;
    event.preventDefault();
    if (over || socket.readyState !== WebSocket.OPEN) return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState('AltGraph') ? 8 : 0);
    keyAt = performance.now();
    socket.send(`K${modifiers} ${event.key}`);
  });
  window.addEventListener('resize', fit);
})();
