// What the page API's scripts (page/page_api/*.js, page_api_log.js,
// page_api_opener.js, channel.js) take from the shell's start-up scripts:
// the bridge object and the event plugin's internals. For the TypeScript
// check of those scripts only (tools/typecheck); pages never use these, and
// the public declarations (casement.d.ts) leave them out.

declare namespace CasementInternals {
  interface Metadata {
    currentWindow: { label: string }
    currentWebview: { windowLabel: string; label: string }
  }

  interface Bridge {
    invoke(cmd: string, args?: unknown, options?: Casement.InvokeOptions): Promise<any>
    transformCallback(callback?: (response: any) => unknown, once?: boolean): number
    unregisterCallback(id: number): void
    runCallback(id: number, data: unknown): void
    callbacks: Map<number, (data: any) => unknown>
    convertFileSrc(filePath: string, protocol?: string): string
    metadata: Metadata
    plugins: { path: { sep: string; delimiter: string } }
  }

  interface EventPlugin {
    unregisterListener(event: string, eventId: number): void
  }
}

interface Window {
  __CASEMENT_INTERNALS__: CasementInternals.Bridge
  __CASEMENT_EVENT_PLUGIN_INTERNALS__: CasementInternals.EventPlugin
}
