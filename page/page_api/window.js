  // ---- window -------------------------------------------------------------

  const UserAttentionType = Object.freeze({ Critical: 1, Informational: 2 })

  const ProgressBarStatus = Object.freeze({
    None: 'none', Normal: 'normal', Indeterminate: 'indeterminate', Paused: 'paused', Error: 'error'
  })

  const EffectState = Object.freeze({
    FollowsWindowActiveState: 'followsWindowActiveState', Active: 'active', Inactive: 'inactive'
  })

  const Effect = Object.freeze(
    /** @type {Casement.EffectTable} */ (Object.fromEntries(
      [
        'AppearanceBased', 'Light', 'Dark', 'MediumLight', 'UltraDark', 'Titlebar', 'Selection', 'Menu',
        'Popover', 'Sidebar', 'HeaderView', 'Sheet', 'WindowBackground', 'HudWindow', 'FullScreenUI', 'Tooltip',
        'ContentBackground', 'UnderWindowBackground', 'UnderPageBackground', 'Mica', 'Blur', 'Acrylic',
        'Tabbed', 'TabbedDark', 'TabbedLight'
      ].map((name) => [name, name[0].toLowerCase() + name.slice(1)])
    ))
  )

  class CloseRequestedEvent {
    #preventDefault = false

    constructor(event) {
      this.event = event.event
      this.id = event.id
    }

    preventDefault() {
      this.#preventDefault = true
    }

    isPreventDefault() {
      return this.#preventDefault
    }
  }

  // The two events that a window or web view object emits itself once its
  // create command has succeeded or failed; they never reach the native side.
  const CREATED_EVENT = 'casement://created'
  const ERROR_EVENT = 'casement://error'
  const isLocalEvent = (event) => event === CREATED_EVENT || event === ERROR_EVENT

  // Listening and emitting for window, web view and combined objects:
  // object-local events stay in the object's own table, everything else goes
  // through the event module with the object's target.
  function localEventMembers(targetKind) {
    return {
      async listen(event, handler) {
        if (isLocalEvent(event)) {
          const handlers = (this._localListeners[event] ||= [])
          handlers.push(handler)
          return async () => {
            const index = handlers.indexOf(handler)
            if (index !== -1) handlers.splice(index, 1)
          }
        }
        return listen(event, handler, { target: { kind: targetKind, label: this.label } })
      },
      async once(event, handler) {
        if (isLocalEvent(event)) {
          const stop = await this.listen(event, (eventData) => {
            stop()
            handler(eventData)
          })
          return stop
        }
        return once(event, handler, { target: { kind: targetKind, label: this.label } })
      },
      async emit(event, payload) {
        if (isLocalEvent(event)) {
          this._emitLocal(event, payload)
          return
        }
        return emit(event, payload)
      },
      async emitTo(target, event, payload) {
        if (isLocalEvent(event)) {
          this._emitLocal(event, payload)
          return
        }
        return emitTo(target, event, payload)
      }
    }
  }

  // Sets up an object's local event table and, unless asked to skip it,
  // sends its create command and reports the outcome as a local event.
  function initialiseCreatable(object, label, options, create) {
    object.label = label
    Object.defineProperty(object, '_localListeners', { value: Object.create(null) })
    Object.defineProperty(object, '_emitLocal', {
      value(event, payload) {
        for (const handler of [...(object._localListeners[event] || [])]) {
          handler({ event, id: -1, payload })
        }
      }
    })
    if (!(options && options.skip)) {
      create().then(
        () => object._emitLocal(CREATED_EVENT, null),
        (failure) => object._emitLocal(ERROR_EVENT, failure)
      )
    }
  }

  const labelOf = (value) => (value == null ? value : typeof value === 'string' ? value : value.label)

  function mapMonitor(monitor) {
    if (monitor == null) return null
    return {
      name: monitor.name,
      scaleFactor: monitor.scaleFactor,
      position: new PhysicalPosition(monitor.position),
      size: new PhysicalSize(monitor.size),
      workArea: {
        position: new PhysicalPosition(monitor.workArea.position),
        size: new PhysicalSize(monitor.workArea.size)
      }
    }
  }

  // Merges the four drag events into one handler, on the object's target.
  async function listenDragDrop(object, handler) {
    const stops = await Promise.all([
      object.listen(CasementEvent.DRAG_ENTER, (event) =>
        handler({ ...event, payload: { type: 'enter', paths: event.payload.paths, position: new PhysicalPosition(event.payload.position) } })
      ),
      object.listen(CasementEvent.DRAG_OVER, (event) =>
        handler({ ...event, payload: { type: 'over', position: new PhysicalPosition(event.payload.position) } })
      ),
      object.listen(CasementEvent.DRAG_DROP, (event) =>
        handler({ ...event, payload: { type: 'drop', paths: event.payload.paths, position: new PhysicalPosition(event.payload.position) } })
      ),
      object.listen(CasementEvent.DRAG_LEAVE, (event) => handler({ ...event, payload: { type: 'leave' } }))
    ])
    return () => {
      for (const stop of stops) stop()
    }
  }

  class Window {
    /**
     * @param {string} label
     * @param {Record<string, any>} [options]
     */
    constructor(label, options = {}) {
      initialiseCreatable(this, label, options, () => {
        /** @type {Record<string, any>} */
        const prepared = { ...options, label }
        if (options && options.parent !== undefined) prepared.parent = labelOf(options.parent)
        return invoke('plugin:window|create', { options: prepared })
      })
      // Declared for the type check: the label is set above, the members
      // below the class.
      /** @type {string} */ this.label
      /** @type {Casement.EventEmitting['listen']} */ this.listen
      /** @type {() => Promise<void>} */ this.destroy
    }

    static async getByLabel(label) {
      return (await getAllWindows()).find((window) => window.label === label) ?? null
    }

    static getCurrent() {
      return getCurrentWindow()
    }

    static async getAll() {
      return getAllWindows()
    }

    static async getFocusedWindow() {
      for (const window of await getAllWindows()) {
        if (await window.isFocused()) return window
      }
      return null
    }

    async requestUserAttention(requestType) {
      const value =
        requestType === UserAttentionType.Critical
          ? { type: 'Critical' }
          : requestType === UserAttentionType.Informational
            ? { type: 'Informational' }
            : null
      return windowCall(this, 'request_user_attention', { value })
    }

    async clearEffects() {
      return windowCall(this, 'set_effects', { value: null })
    }

    async setSize(size) {
      return windowCall(this, 'set_size', { value: asSize(size) })
    }

    async setMinSize(size) {
      return windowCall(this, 'set_min_size', { value: asSize(size) })
    }

    async setMaxSize(size) {
      return windowCall(this, 'set_max_size', { value: asSize(size) })
    }

    async setSizeConstraints(constraints) {
      const logical = (value) => (value == null ? null : { Logical: value })
      const given = constraints || {}
      return windowCall(this, 'set_size_constraints', {
        value: {
          minWidth: logical(given.minWidth),
          minHeight: logical(given.minHeight),
          maxWidth: logical(given.maxWidth),
          maxHeight: logical(given.maxHeight)
        }
      })
    }

    async setPosition(position) {
      return windowCall(this, 'set_position', { value: asPosition(position) })
    }

    async setCursorPosition(position) {
      return windowCall(this, 'set_cursor_position', { value: asPosition(position) })
    }

    async setIcon(icon) {
      return windowCall(this, 'set_icon', { value: transformImage(icon) })
    }

    async setOverlayIcon(icon) {
      return windowCall(this, 'set_overlay_icon', { value: icon == null ? undefined : transformImage(icon) })
    }

    async setBackgroundColor(color) {
      return invoke('plugin:window|set_background_color', { color })
    }

    async onResized(handler) {
      return this.listen(CasementEvent.WINDOW_RESIZED, (event) => {
        handler({ ...event, payload: new PhysicalSize(event.payload) })
      })
    }

    async onMoved(handler) {
      return this.listen(CasementEvent.WINDOW_MOVED, (event) => {
        handler({ ...event, payload: new PhysicalPosition(event.payload) })
      })
    }

    // The shell leaves closing to the page while such a listener exists: the
    // window is destroyed after the handler unless it called preventDefault.
    async onCloseRequested(handler) {
      return this.listen(CasementEvent.WINDOW_CLOSE_REQUESTED, async (event) => {
        const request = new CloseRequestedEvent(event)
        await handler(request)
        if (!request.isPreventDefault()) {
          await this.destroy()
        }
      })
    }

    async onDragDropEvent(handler) {
      return listenDragDrop(this, handler)
    }

    async onFocusChanged(handler) {
      const stopFocus = await this.listen(CasementEvent.WINDOW_FOCUS, (event) => handler({ ...event, payload: true }))
      const stopBlur = await this.listen(CasementEvent.WINDOW_BLUR, (event) => handler({ ...event, payload: false }))
      return () => {
        stopFocus()
        stopBlur()
      }
    }

    async onScaleChanged(handler) {
      return this.listen(CasementEvent.WINDOW_SCALE_FACTOR_CHANGED, (event) => {
        handler({ ...event, payload: { scaleFactor: event.payload.scaleFactor, size: new PhysicalSize(event.payload.size) } })
      })
    }

    async onThemeChanged(handler) {
      return this.listen(CasementEvent.WINDOW_THEME_CHANGED, handler)
    }
  }

  function windowCall(window, command, args = {}) {
    return invoke(`plugin:window|${command}`, { label: window.label, ...args })
  }

  const windowPrototypeMembers = {}
  // Commands that take the label alone, by method name; some answers are
  // turned into dpi classes.
  /** @type {Record<string, string | [string, typeof PhysicalPosition | typeof PhysicalSize]>} */
  const labelOnlyWindowCommands = {
    scaleFactor: 'scale_factor',
    innerPosition: ['inner_position', PhysicalPosition],
    outerPosition: ['outer_position', PhysicalPosition],
    innerSize: ['inner_size', PhysicalSize],
    outerSize: ['outer_size', PhysicalSize],
    isFullscreen: 'is_fullscreen',
    isMinimized: 'is_minimized',
    isMaximized: 'is_maximized',
    isFocused: 'is_focused',
    isDecorated: 'is_decorated',
    isResizable: 'is_resizable',
    isMaximizable: 'is_maximizable',
    isMinimizable: 'is_minimizable',
    isClosable: 'is_closable',
    isVisible: 'is_visible',
    title: 'title',
    theme: 'theme',
    isAlwaysOnTop: 'is_always_on_top',
    activityName: 'activity_name',
    sceneIdentifier: 'scene_identifier',
    center: 'center',
    isEnabled: 'is_enabled',
    maximize: 'maximize',
    unmaximize: 'unmaximize',
    toggleMaximize: 'toggle_maximize',
    minimize: 'minimize',
    unminimize: 'unminimize',
    show: 'show',
    hide: 'hide',
    close: 'close',
    destroy: 'destroy',
    setFocus: 'set_focus',
    startDragging: 'start_dragging'
  }
  for (const [name, command] of Object.entries(labelOnlyWindowCommands)) {
    const [commandName, Result] = Array.isArray(command) ? command : [command, null]
    windowPrototypeMembers[name] = async function () {
      const answer = await windowCall(this, commandName)
      return Result ? new Result(answer) : answer
    }
  }
  // Setters that pass their one argument as "value".
  const valueWindowCommands = {
    setResizable: 'set_resizable',
    setEnabled: 'set_enabled',
    setMaximizable: 'set_maximizable',
    setMinimizable: 'set_minimizable',
    setClosable: 'set_closable',
    setTitle: 'set_title',
    setDecorations: 'set_decorations',
    setShadow: 'set_shadow',
    setEffects: 'set_effects',
    setAlwaysOnTop: 'set_always_on_top',
    setAlwaysOnBottom: 'set_always_on_bottom',
    setContentProtected: 'set_content_protected',
    setFullscreen: 'set_fullscreen',
    setSimpleFullscreen: 'set_simple_fullscreen',
    setFocusable: 'set_focusable',
    setSkipTaskbar: 'set_skip_taskbar',
    setCursorGrab: 'set_cursor_grab',
    setCursorVisible: 'set_cursor_visible',
    setCursorIcon: 'set_cursor_icon',
    setIgnoreCursorEvents: 'set_ignore_cursor_events',
    startResizeDragging: 'start_resize_dragging',
    setBadgeCount: 'set_badge_count',
    setBadgeLabel: 'set_badge_label',
    setProgressBar: 'set_progress_bar',
    setVisibleOnAllWorkspaces: 'set_visible_on_all_workspaces',
    setTitleBarStyle: 'set_title_bar_style',
    setTheme: 'set_theme'
  }
  for (const [name, command] of Object.entries(valueWindowCommands)) {
    windowPrototypeMembers[name] = async function (value) {
      return windowCall(this, command, { value })
    }
  }
  Object.assign(windowPrototypeMembers, localEventMembers('Window'))
  for (const [name, value] of Object.entries(windowPrototypeMembers)) {
    Object.defineProperty(Window.prototype, name, { value, writable: true, configurable: true })
  }

  function getCurrentWindow() {
    return new Window(bridge().metadata.currentWindow.label, { skip: true })
  }

  async function getAllWindows() {
    return (await invoke('plugin:window|get_all_windows')).map((label) => new Window(label, { skip: true }))
  }

  async function currentMonitor() {
    return mapMonitor(await invoke('plugin:window|current_monitor'))
  }

  async function primaryMonitor() {
    return mapMonitor(await invoke('plugin:window|primary_monitor'))
  }

  async function monitorFromPoint(x, y) {
    return mapMonitor(await invoke('plugin:window|monitor_from_point', { x, y }))
  }

  async function availableMonitors() {
    return (await invoke('plugin:window|available_monitors')).map(mapMonitor)
  }

  async function cursorPosition() {
    return new PhysicalPosition(await invoke('plugin:window|cursor_position'))
  }

