'use strict'; VarnolixEngine.load().then((e) => { document.getElementById('out').textContent = e.number('鄂F12345').json + JSON.stringify(e.about); });
