// Run before the module of either page. The browser's SDL listens for the
// page's unload only to queue a quit that nothing reads by then; a page with
// an unload listener is kept out of the browser's back/forward cache, and
// browsers are retiring the event. So that listener is never added.
(() => {
  const add = window.addEventListener;
  window.addEventListener = function (type, ...rest) {
    if (type === 'unload') return undefined;
    return add.call(this, type, ...rest);
  };
})();
