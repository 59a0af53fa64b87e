  // ---- menu ---------------------------------------------------------------

  const NativeIcon = Object.freeze(
    /** @type {Casement.NativeIconTable} */ (Object.fromEntries(
      [
        'Add', 'Advanced', 'Bluetooth', 'Bookmarks', 'Caution', 'ColorPanel', 'ColumnView', 'Computer',
        'EnterFullScreen', 'Everyone', 'ExitFullScreen', 'FlowView', 'Folder', 'FolderBurnable', 'FolderSmart',
        'FollowLinkFreestanding', 'FontPanel', 'GoLeft', 'GoRight', 'Home', 'IChatTheater', 'IconView', 'Info',
        'InvalidDataFreestanding', 'LeftFacingTriangle', 'ListView', 'LockLocked', 'LockUnlocked',
        'MenuMixedState', 'MenuOnState', 'MobileMe', 'MultipleDocuments', 'Network', 'Path', 'PreferencesGeneral',
        'QuickLook', 'RefreshFreestanding', 'Refresh', 'Remove', 'RevealFreestanding', 'RightFacingTriangle',
        'Share', 'Slideshow', 'SmartBadge', 'StatusAvailable', 'StatusNone', 'StatusPartiallyAvailable',
        'StatusUnavailable', 'StopProgressFreestanding', 'StopProgress', 'TrashEmpty', 'TrashFull', 'User',
        'UserAccounts', 'UserGroup', 'UserGuest'
      ].map((name) => [name, name])
    ))
  )

  const itemReference = (item) => [item.rid, item.kind]

  // Menu item options as the menu commands read them: nested items become
  // item references or options of their own, images their image argument,
  // and every item with an action gets a channel for its activations.
  // The channels made on the way are added to `channels`.
  function menuOptions(options, channels) {
    if (options === null || typeof options !== 'object') return options
    const prepared = { ...options }
    delete prepared.action
    if (typeof options.action === 'function') {
      prepared.handler = new Channel(options.action)
      channels.push(prepared.handler)
    }
    if (options.icon !== undefined && typeof options.icon !== 'string') {
      prepared.icon = transformImage(options.icon)
    }
    if (options.item !== null && typeof options.item === 'object' && options.item.About) {
      const about = { ...options.item.About }
      if (about.icon !== undefined) about.icon = transformImage(about.icon)
      prepared.item = { About: about }
    }
    if (Array.isArray(options.items)) {
      prepared.items = options.items.map((item) => menuItemArgument(item, channels))
    }
    return prepared
  }

  function menuItemArgument(item, channels) {
    if (item instanceof MenuItemBase) return itemReference(item)
    return menuOptions(item, channels)
  }

  function menuItemArguments(items, channels) {
    return (Array.isArray(items) ? items : [items]).map((item) => menuItemArgument(item, channels))
  }

  async function newMenuObject(kind, options) {
    const handler = new Channel()
    const channels = [handler]
    let prepared = options
    if (options !== null && typeof options === 'object') {
      const { action, ...rest } = options
      if (typeof action === 'function') handler.onmessage = action
      prepared = menuOptions(rest, channels)
    }
    return withChannel(channels, () => invoke('plugin:menu|new', { kind, options: prepared, handler }))
  }

  class MenuItemBase extends Resource {
    #id
    #kind

    constructor(rid, id, kind) {
      super(rid)
      this.#id = id
      this.#kind = kind
    }

    get id() {
      return this.#id
    }

    get kind() {
      return this.#kind
    }
  }

  function menuCall(item, command, args = {}) {
    return invoke(`plugin:menu|${command}`, { rid: item.rid, kind: item.kind, ...args })
  }

  // Members shared by several menu classes, attached below class by class.
  const menuMembers = {
    async text() {
      return menuCall(this, 'text')
    },
    async setText(text) {
      return menuCall(this, 'set_text', { text })
    },
    async isEnabled() {
      return menuCall(this, 'is_enabled')
    },
    async setEnabled(enabled) {
      return menuCall(this, 'set_enabled', { enabled })
    },
    async setAccelerator(accelerator) {
      return menuCall(this, 'set_accelerator', { accelerator })
    },
    async setIcon(icon) {
      return menuCall(this, 'set_icon', { icon: transformImage(icon) })
    },
    async append(items) {
      const channels = []
      const prepared = menuItemArguments(items, channels)
      return withChannel(channels, () => menuCall(this, 'append', { items: prepared }))
    },
    async prepend(items) {
      const channels = []
      const prepared = menuItemArguments(items, channels)
      return withChannel(channels, () => menuCall(this, 'prepend', { items: prepared }))
    },
    async insert(items, position) {
      const channels = []
      const prepared = menuItemArguments(items, channels)
      return withChannel(channels, () => menuCall(this, 'insert', { items: prepared, position }))
    },
    async remove(item) {
      return menuCall(this, 'remove', { item: itemReference(item) })
    },
    async removeAt(position) {
      const removed = await menuCall(this, 'remove_at', { position })
      return removed == null ? null : itemFromKind(removed)
    },
    async items() {
      return (await menuCall(this, 'items')).map(itemFromKind)
    },
    async get(id) {
      const found = await menuCall(this, 'get', { id })
      return found == null ? null : itemFromKind(found)
    },
    async popup(at, window) {
      return menuCall(this, 'popup', {
        window: window == null ? null : typeof window === 'string' ? window : window.label,
        at: asPosition(at)
      })
    }
  }

  function attach(Class, names) {
    for (const name of names) {
      Object.defineProperty(Class.prototype, name, {
        value: menuMembers[name],
        writable: true,
        configurable: true
      })
    }
  }

  class MenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'MenuItem')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('MenuItem', options)
      return new MenuItem(rid, id)
    }
  }
  attach(MenuItem, ['text', 'setText', 'isEnabled', 'setEnabled', 'setAccelerator'])

  class CheckMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Check')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Check', options)
      return new CheckMenuItem(rid, id)
    }

    async isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid })
    }

    async setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, checked })
    }
  }
  attach(CheckMenuItem, ['text', 'setText', 'isEnabled', 'setEnabled', 'setAccelerator'])

  class IconMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Icon')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Icon', options)
      return new IconMenuItem(rid, id)
    }
  }
  attach(IconMenuItem, ['text', 'setText', 'isEnabled', 'setEnabled', 'setAccelerator', 'setIcon'])

  class PredefinedMenuItem extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Predefined')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Predefined', options)
      return new PredefinedMenuItem(rid, id)
    }
  }
  attach(PredefinedMenuItem, ['text', 'setText'])

  class Submenu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Submenu')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Submenu', options)
      return new Submenu(rid, id)
    }

    async setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid })
    }

    async setAsHelpMenuForNSApp() {
      return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid })
    }
  }
  attach(Submenu, [
    'text', 'setText', 'isEnabled', 'setEnabled', 'setIcon',
    'append', 'prepend', 'insert', 'remove', 'removeAt', 'items', 'get', 'popup'
  ])

  class Menu extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, 'Menu')
    }

    static async new(options) {
      const [rid, id] = await newMenuObject('Menu', options)
      return new Menu(rid, id)
    }

    static async default() {
      const [rid, id] = await invoke('plugin:menu|create_default')
      return new Menu(rid, id)
    }

    async setAsAppMenu() {
      const previous = await invoke('plugin:menu|set_as_app_menu', { rid: this.rid })
      return previous == null ? null : new Menu(previous[0], previous[1])
    }

    async setAsWindowMenu(window) {
      const previous = await invoke('plugin:menu|set_as_window_menu', {
        rid: this.rid,
        window: window == null ? null : typeof window === 'string' ? window : window.label
      })
      return previous == null ? null : new Menu(previous[0], previous[1])
    }
  }
  attach(Menu, ['append', 'prepend', 'insert', 'remove', 'removeAt', 'items', 'get', 'popup'])

  // An item as the menu commands answer it: [rid, id, kind].
  function itemFromKind([rid, id, kind]) {
    switch (kind) {
      case 'Submenu':
        return new Submenu(rid, id)
      case 'Predefined':
        return new PredefinedMenuItem(rid, id)
      case 'Check':
        return new CheckMenuItem(rid, id)
      case 'Icon':
        return new IconMenuItem(rid, id)
      case 'Menu':
        return new Menu(rid, id)
      default:
        return new MenuItem(rid, id)
    }
  }

