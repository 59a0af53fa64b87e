  const bridge = () => window.__CASEMENT_INTERNALS__

  // ---- core ---------------------------------------------------------------

  const SERIALIZE_TO_IPC_FN = '__CASEMENT_TO_IPC_KEY__'

  async function invoke(cmd, args = {}, options) {
    return bridge().invoke(cmd, args, options)
  }

  function transformCallback(callback, once = false) {
    return bridge().transformCallback(callback, once)
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    return bridge().convertFileSrc(filePath, protocol)
  }

  function isCasement() {
    return window.isCasement === true
  }

  __RAW_channel_class__

  // Runs `call`, which hands `channel` to the native side. When the call
  // fails nothing holds the channel there, so no end marker will ever
  // remove its page callback: remove it here.
  async function withChannel(channels, call) {
    try {
      return await call()
    } catch (failure) {
      for (const channel of /** @type {Channel[]} */ ([]).concat(channels)) bridge().unregisterCallback(channel.id)
      throw failure
    }
  }

  // A listener registered with a module's register_listener command.
  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin
      this.event = event
      this.channelId = channelId
    }

    async unregister() {
      return invoke(`plugin:${this.plugin}|remove_listener`, { event: this.event, channelId: this.channelId })
    }
  }

  // Modules that predate register_listener know it as registerListener, so
  // a failed registration is tried once more under that name.
  async function addPluginListener(plugin, event, handler) {
    const channel = new Channel(handler)
    await withChannel(channel, async () => {
      try {
        await invoke(`plugin:${plugin}|register_listener`, { event, handler: channel })
      } catch (_) {
        await invoke(`plugin:${plugin}|registerListener`, { event, handler: channel })
      }
    })
    return new PluginListener(plugin, event, channel.id)
  }

  async function checkPermissions(plugin) {
    return invoke(`plugin:${plugin}|check_permissions`)
  }

  async function requestPermissions(plugin) {
    return invoke(`plugin:${plugin}|request_permissions`)
  }

  // A native object that an earlier call created, named by its resource id
  // until it is closed.
  class Resource {
    #rid

    constructor(rid) {
      this.#rid = rid
    }

    get rid() {
      return this.#rid
    }

    async close() {
      return invoke('plugin:resources|close', { rid: this.#rid })
    }
  }

