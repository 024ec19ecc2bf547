// Lets the browser keep the game's and the editor's pages, with every file
// they load, for use without a network (service-worker.js). A browser that
// refuses (an insecure address, a private window) plays online as before.
(function () {
  if (!('serviceWorker' in navigator)) return;
  addEventListener('load', function () {
    navigator.serviceWorker.register('service-worker.js').catch(function (error) {
      console.warn('This page cannot be kept for offline play here (' + error + ')');
    });
  });
})();
