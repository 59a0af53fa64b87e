  // ---- app ----------------------------------------------------------------

  const BundleType = Object.freeze({
    Nsis: 'nsis', Msi: 'msi', Deb: 'deb', Rpm: 'rpm', AppImage: 'appimage', App: 'app'
  })

  const appModule = {
    async defaultWindowIcon() {
      const rid = await invoke('plugin:app|default_window_icon')
      return rid == null ? null : new Image(rid)
    },
    async fetchDataStoreIdentifiers() {
      return invoke('plugin:app|fetch_data_store_identifiers')
    },
    async getBundleType() {
      return invoke('plugin:app|bundle_type')
    },
    async getIdentifier() {
      return invoke('plugin:app|identifier')
    },
    async getName() {
      return invoke('plugin:app|name')
    },
    async getCasementVersion() {
      return invoke('plugin:app|casement_version')
    },
    async getVersion() {
      return invoke('plugin:app|version')
    },
    async hide() {
      return invoke('plugin:app|app_hide')
    },
    async onBackButtonPress(handler) {
      return addPluginListener('app', 'back-button', handler)
    },
    async removeDataStore(uuid) {
      return invoke('plugin:app|remove_data_store', { uuid })
    },
    async setDockVisibility(visible) {
      return invoke('plugin:app|set_dock_visibility', { visible })
    },
    async setTheme(theme) {
      return invoke('plugin:app|set_app_theme', { theme })
    },
    async show() {
      return invoke('plugin:app|app_show')
    },
    async supportsMultipleWindows() {
      return invoke('plugin:app|supports_multiple_windows')
    }
  }

