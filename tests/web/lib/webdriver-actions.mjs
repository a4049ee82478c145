// Input as WebDriver actions, the form WebDriver BiDi (Firefox) and classic
// WebDriver (WebKitGTK) share: one input source per list, one action per
// tick. A source keeps its state (keys and buttons held, where the pointer
// is) from one call to the next, so a key can be pressed in one call and
// released in a later one.
import { buttonOf, keyOf } from './keys.mjs';

export function keyActions(type, code) {
  return [
    {
      type: 'key',
      id: 'keyboard',
      actions: [{ type: type === 'down' ? 'keyDown' : 'keyUp', value: keyOf(code).webdriver }],
    },
  ];
}

const mouse = (actions) => [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }];

// The mouse moved to each [x, y] in turn.
export const moveActions = (...points) =>
  mouse(points.map(([x, y]) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 })));

export const buttonActions = (type, button) =>
  mouse([{ type: type === 'down' ? 'pointerDown' : 'pointerUp', button: buttonOf(button) }]);

// One finger source per point, by id: 'start' puts each finger down at its
// point, 'move' moves each, 'end' lifts each.
export function touchActions(type, points) {
  return points.map(({ id = 0, x, y }) => ({
    type: 'pointer',
    id: `finger${id}`,
    parameters: { pointerType: 'touch' },
    actions:
      type === 'end'
        ? [{ type: 'pointerUp', button: 0 }]
        : [
            { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
            ...(type === 'start' ? [{ type: 'pointerDown', button: 0 }] : []),
          ],
  }));
}
