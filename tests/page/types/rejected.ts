// Calls that the declarations must reject: each line below is a type error,
// and `tsc --noEmit` fails if one of them is accepted.

export async function wrongArguments(): Promise<void> {
  const api = window.__CASEMENT__

  // @ts-expect-error a title is text
  await api.window.getCurrentWindow().setTitle(42)
  // @ts-expect-error a size argument is a size class, not a plain object
  await api.window.getCurrentWindow().setSize({ width: 1, height: 2 })
  // @ts-expect-error no such directory number
  const directory: 24 = api.path.BaseDirectory.AppLog
  // @ts-expect-error the separator needs no call and is no promise
  await api.path.sep().then(() => {})
  // @ts-expect-error an event target needs a known kind
  await api.event.emitTo({ kind: 'Everyone' }, 'x')
  // @ts-expect-error a labelled target needs its label
  await api.event.listen('x', () => {}, { target: { kind: 'Window' } })
  // @ts-expect-error menu items are made with new, not the constructor
  new api.menu.MenuItem(1, 'id')
  // @ts-expect-error a check item's checked flag is boolean
  await api.menu.CheckMenuItem.new({ text: 'x', checked: 'yes' })
  // @ts-expect-error not a native icon
  await api.menu.IconMenuItem.new({ text: 'x', icon: api.menu.NativeIcon.NoSuchIcon })
  // @ts-expect-error paths to reveal are text
  await api.opener.revealItemInDir(7)
  // @ts-expect-error log levels are fixed
  const level: 6 = api.log.LogLevel.Error
  // @ts-expect-error modules are read-only
  api.window = api.window
  // @ts-expect-error the rid of a resource is read-only
  new api.core.Resource(1).rid = 2
  // @ts-expect-error no such module
  void api.shell
  void [directory, level]
}
