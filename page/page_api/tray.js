  // ---- tray ---------------------------------------------------------------

  class TrayIcon extends Resource {
    constructor(rid, id) {
      super(rid)
      this.id = id
    }

    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id })
      return rid == null ? null : new TrayIcon(rid, id)
    }

    static async removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id })
    }

    static async new(options) {
      const prepared = options == null ? {} : { ...options }
      const handler = new Channel()
      if (typeof prepared.action === 'function') {
        const action = prepared.action
        handler.onmessage = (event) => action(trayEvent(event))
      }
      delete prepared.action
      if (prepared.menu) prepared.menu = itemReference(prepared.menu)
      if (prepared.icon !== undefined) prepared.icon = transformImage(prepared.icon)
      const [rid, id] = await withChannel(handler, () => invoke('plugin:tray|new', { options: prepared, handler }))
      return new TrayIcon(rid, id)
    }

    async setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: transformImage(icon) })
    }

    async setMenu(menu) {
      return invoke('plugin:tray|set_menu', { rid: this.rid, menu: menu == null ? null : itemReference(menu) })
    }

    async setTooltip(tooltip) {
      return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip })
    }

    async setTitle(title) {
      return invoke('plugin:tray|set_title', { rid: this.rid, title })
    }

    async setVisible(visible) {
      return invoke('plugin:tray|set_visible', { rid: this.rid, visible })
    }

    async setTempDirPath(path) {
      return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path })
    }

    async setIconAsTemplate(asTemplate) {
      return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate })
    }

    async setIconWithAsTemplate(icon, asTemplate) {
      return invoke('plugin:tray|set_icon_with_as_template', { rid: this.rid, icon: transformImage(icon), asTemplate })
    }

    // Both names set the one native setting.
    async setMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft })
    }

    async setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft })
    }
  }

  // Positions and sizes of a tray event as the dpi classes.
  function trayEvent(event) {
    if (event === null || typeof event !== 'object') return event
    const mapped = { ...event }
    if (event.position) mapped.position = new PhysicalPosition(event.position)
    if (event.rect) {
      mapped.rect = {
        position: new PhysicalPosition(event.rect.position.Physical || event.rect.position),
        size: new PhysicalSize(event.rect.size.Physical || event.rect.size)
      }
    }
    return mapped
  }

