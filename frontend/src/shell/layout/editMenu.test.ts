import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { createElement } from 'react';
import Swal from 'sweetalert2';
import { TestDesigner } from '../../designer/testDesigner';
import { ModalWindow } from '../../kit';
import { cleanup, render } from '../../kit/testing';
import { installEditMenu, runEditMenuItem } from './editMenu';

let designer: TestDesigner;

beforeAll(() => {
  window.matchMedia ??= ((query: string) =>
    ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList);
});

beforeEach(() => {
  designer = new TestDesigner();
  for (const [i, id] of ['a', 'b', 'c'].entries()) designer.add('rectangle', { id, x: 20 * i, y: 10 });
  designer.select('b');
  designer.advance(5000);
});

afterEach(() => {
  cleanup();
  Swal.close();
  document.body.innerHTML = '';
});

const run = (item: string) => runEditMenuItem(item, designer.store);

describe('the Edit menu on the design', () => {
  it('Select All, Copy and Paste act as their keys: every shape selected, then copies 5 px aside', () => {
    expect(run('select_all')).toBe('page');
    expect(designer.state.selectedShapes).toEqual(['a', 'b', 'c']);
    designer.select('b');
    expect([run('copy'), run('paste')]).toEqual(['page', 'page']);
    expect(designer.shapes).toHaveLength(4);
    expect(designer.shapes.at(-1)).toMatchObject({ x: 25, y: 15 });
  });

  it('Cut removes the selection and Paste puts it back; Undo and Redo walk the history', () => {
    run('cut');
    expect(designer.ids()).toEqual(['a', 'c']);
    run('paste');
    expect(designer.shapes).toHaveLength(3);
    designer.advance(5000);
    run('undo');
    expect(designer.ids()).toEqual(['a', 'c']);
    run('redo');
    expect(designer.shapes).toHaveLength(3);
  });
});

describe('where the Edit menu leaves the design alone', () => {
  it.each([
    ['a text field', () => Object.assign(document.createElement('input'), { type: 'text' })],
    ['a text area', () => document.createElement('textarea')],
  ])('with the focus in %s every item is the field\'s', (_, make) => {
    const field = make();
    document.body.appendChild(field);
    field.focus();
    const before = designer.snapshot();
    for (const item of ['undo', 'redo', 'cut', 'copy', 'paste', 'select_all']) expect(run(item)).toBe('field');
    expect(designer.snapshot()).toEqual(before);
    expect(designer.state.selectedShapes).toEqual(['b']);
  });

  it.each([
    ['a dialog', () => render(createElement(ModalWindow, { marker: 'data-test-window' }, createElement('button', null, 'Export')))],
    ['an alert', () => void Swal.fire({ titleText: 'Export Failed', animation: false })],
  ])('under %s the page takes the item and changes nothing', (_, open) => {
    open();
    const before = designer.snapshot();
    for (const item of ['undo', 'cut', 'paste', 'select_all']) expect(run(item)).toBe('page');
    expect(designer.snapshot()).toEqual(before);
    expect(designer.state.selectedShapes).toEqual(['b']);
  });

  it('an item the page does not know is left to the shell', () => {
    expect(run('find')).toBe('field');
  });
});

it('is offered to the shell while installed', () => {
  const uninstall = installEditMenu(designer.store);
  expect(window.__QUORIX_EDIT__?.('select_all')).toBe('page');
  expect(designer.state.selectedShapes).toEqual(['a', 'b', 'c']);
  uninstall();
  expect(window.__QUORIX_EDIT__).toBeUndefined();
});
