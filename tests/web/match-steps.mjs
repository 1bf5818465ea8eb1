// The steps of a phone player's match that both browser tests take: Play, a gun, Confirm, then the
// fire button held while a second finger drags the look field, with the screenshots that show the
// lobby, the weapon selection and a HUD that answers.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { tap, touch } from './browser.mjs';
import { decodePng, meanColour, difference } from './png.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Asks `ready` (which may be async) again and again until it gives a truthy value, for at most `ms`:
 * resolves to that value, or fails naming `what`. What a step waits for on the page it waits for this
 * way, never for a fixed time.
 */
export async function waitUntil(ready, ms, what, every = 200) {
  const giveUpAt = Date.now() + ms;
  for (;;) {
    const value = await ready();
    if (value) return value;
    if (Date.now() >= giveUpAt) throw new Error(`${what}: not within ${ms / 1000} s`);
    await sleep(every);
  }
}

// Places on the 1280x720 page (the game lays its UI out on a 1920x1080 canvas scaled by 2/3).
const at = {
  play: { x: 253, y: 488 },
  firstGun: { x: 440, y: 320 },
  confirm: { x: 1087, y: 574 },
  fire: { x: 1050, y: 453 },
  look: { x: 690, y: 200 },
};
export const region = {
  playButton: { x: 100, y: 450, w: 300, h: 70 },
  confirmButton: { x: 980, y: 550, w: 200, h: 45 },
  healthFill: { x: 28, y: 30, w: 16, h: 18 },  // the left end of the health bar: filled while alive
  clock: { x: 585, y: 15, w: 110, h: 42 },
  ammo: { x: 985, y: 630, w: 70, h: 50 },
  scores: { x: 332, y: 30, w: 600, h: 45 },  // both team bars and numbers (the clock is not in it)
  view: { x: 300, y: 150, w: 450, h: 150 },
  firstCard: { x: 262, y: 212, w: 358, h: 322 },
};
const orange = ([r, g, b]) => r > 200 && g > 120 && g < 200 && b < 90;
// The health bar's fill: a strong colour, green at full health through yellow to red near none, also
// tinted by a hit (the empty bar is grey-blue, the weapon selection's backdrop dim green).
const filled = (colour) => Math.max(...colour) - Math.min(...colour) > 100;

/** Helpers on an open page: screenshots into `shots`, the game's log. */
export function onPage(page, log, shots) {
  return {
    shot: async (name) => {
      const png = await page.screenshot();
      writeFileSync(`${shots}/${name}.png`, png);
      return decodePng(png);
    },
    /** Screenshots (kept as `name`) until `shows` holds for one, for at most `ms`; resolves to it. */
    shotShowing: async function (name, shows, ms, what) {
      let last = null;
      try {
        return await waitUntil(async () => {
          last = await this.shot(name);
          return shows(last) && last;
        }, ms, what, 300);
      } catch (error) {
        if (last) return last;  // the caller's assertion says what the picture lacks
        throw error;
      }
    },
    logged: (text) => log.some((line) => line.includes(text)),
    waitForLog: (text, ms) =>
      page.waitForFunction((t) => (window.zintarLog || []).some((l) => l.includes(t)), text, { timeout: ms }),
    preferences: async () =>
      JSON.parse(await page.evaluate(() => new TextDecoder().decode(FS.readFile('/prefs/prefs.json')))).values,
    errors: () => log.filter((line) => line.startsWith('error:') || line.startsWith('pageerror')),
  };
}

/**
 * From the lobby: Play, a gun and Confirm, then fire and look; `joined` runs once the page is in its
 * room. Returns the HUD's screenshot before the fire.
 */
export async function playAndFight(cdp, p, name, joined = () => {}) {
  const showsPlay = (s) => orange(meanColour(s, region.playButton));
  const lobby = await p.shotShowing(`${name}-1-lobby`, showsPlay, 20_000, 'the lobby');
  assert.ok(showsPlay(lobby), 'the lobby shows its Play button');

  await tap(cdp, at.play.x, at.play.y);
  await p.waitForLog('launcher: joined a room', 20_000);
  joined();
  const showsConfirm = (s) => orange(meanColour(s, region.confirmButton));
  const selection = await p.shotShowing(`${name}-2-weapon-selection`, showsConfirm, 20_000, 'the weapon selection');
  assert.ok(showsConfirm(selection), 'the weapon selection offers Confirm');

  await tap(cdp, at.firstGun.x, at.firstGun.y);
  const chosen = await p.shotShowing(`${name}-2-gun-chosen`,
                                     (s) => difference(selection, s, region.firstCard) > 2, 5000, 'the gun chosen');
  assert.ok(difference(selection, chosen, region.firstCard) > 2, 'the tapped gun shows as chosen');
  await tap(cdp, at.confirm.x, at.confirm.y);
  // The selection closes on the match. Bots may find the fighter in its first seconds: a dead one
  // respawns within 5 s.
  const alive = (s) => !showsConfirm(s) && filled(meanColour(s, region.healthFill));
  const before = await p.shotShowing(`${name}-3-match`, alive, 10_000, 'the fighter alive in the match');
  assert.ok(!showsConfirm(before), 'Confirm closes the weapon selection');
  assert.ok(filled(meanColour(before, region.healthFill)), 'the HUD shows the fighter alive');

  // Fire held by the right thumb until the magazine answers, then a second finger drags the look field
  // while it still fires.
  const fire = { ...at.fire, id: 1 };
  await touch(cdp, 'touchStart', [fire]);
  const firing = await p.shotShowing(`${name}-4-firing`, (s) => difference(before, s, region.ammo) > 4, 5000,
                                     'the fire button answered');
  assert.ok(difference(before, firing, region.ammo) > 4, 'the ammunition count answers the fire button');
  let look = { ...at.look, id: 2 };
  await touch(cdp, 'touchStart', [fire, look]);
  for (let i = 1; i <= 12; ++i) {
    await sleep(50);
    look = { ...look, x: at.look.x + i * 12, y: at.look.y + i * 3 };
    await touch(cdp, 'touchMove', [fire, look]);
  }
  await touch(cdp, 'touchEnd', [fire]);
  await touch(cdp, 'touchEnd', []);
  const turned = (s) => difference(before, s, region.view) > 8 && difference(before, s, region.clock) > 2;
  const after = await p.shotShowing(`${name}-4-after-fire-and-look`, turned, 5000, 'the view turned, the clock on');
  assert.ok(difference(before, after, region.view) > 8, 'the view turns with the look drag');
  assert.ok(difference(before, after, region.clock) > 2, 'the match clock runs');
  return before;
}
