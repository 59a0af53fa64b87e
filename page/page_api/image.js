  // ---- image --------------------------------------------------------------

  class Image extends Resource {
    static async new(rgba, width, height) {
      const rid = await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height })
      return new Image(rid)
    }

    static async fromBytes(bytes) {
      const rid = await invoke('plugin:image|from_bytes', { bytes: transformImage(bytes) })
      return new Image(rid)
    }

    static async fromPath(path) {
      const rid = await invoke('plugin:image|from_path', { path })
      return new Image(rid)
    }

    async rgba() {
      return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }))
    }

    async size() {
      return invoke('plugin:image|size', { rid: this.rid })
    }
  }

  // An image argument: an Image travels as its rid, a path as text, bytes as
  // the list of their values (the bridge writes typed arrays and buffers so).
  function transformImage(image) {
    if (image == null) return null
    if (image instanceof Image) return image.rid
    return image
  }

